#pragma once
#include "registries/RegistryRecords.h"

#include <QString>

namespace qv {

// The supplier columns of a `fornecedores` row, as the supplier registry
// edits them. Documents, postal code and telephones hold digits only.
struct SupplierData {
    QString tipo; // "F" or "J"
    QString cnpj, ie, im, cpf, rg, orgaoemissor;
    QString nome, fantasia, contato;
    QString endereco, bairro, cidade, estado, cep;
    QString fone1, fone2, fone3, email, homepage, obs;
};

// Steps of the supplier registry over `dm.fornecedores`. The table also
// holds employees: a supplier's save writes only the supplier columns.
class SupplierRecords : public RegistryRecords {
public:
    explicit SupplierRecords(Tdm& dm);
    static const RegistryTable& registry();

    static SupplierData fromCurrentRow(Query& list);

    enum class SaveOutcome { Saved, InvalidCnpj, InvalidCpf };
    // Refuses a filled CNPJ or CPF that is no whole valid number; otherwise
    // inserts (no code) or changes the row with its audit row and shows it.
    SaveOutcome save(std::optional<int> code, const SupplierData& data, int* savedCode = nullptr);

    // The duplicate check of a document typed for a new row: the list
    // becomes the rows with that `cnpj` or `cpf`; true when there is one.
    bool listDuplicate(const QString& column, const QString& digits);

    enum class CopyOutcome { Copied, AlreadyClient };
    // Copies the supplier into `clientes`, unless a client already has its
    // document (or, without one, its name). A legal person becomes a client
    // of type 'J' whose `cpf` holds the CNPJ and `rg` the state
    // registration, as the client registry stores companies.
    CopyOutcome copyToClients(const SupplierData& data);
};

} // namespace qv
