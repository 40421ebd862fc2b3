#pragma once
#include "registries/RegistryRecords.h"
#include "routines/AmountBounds.h"

#include <QDate>
#include <QStringList>

namespace qv {

class Connection;

// A client's text as typed, with the caption a refusal names it by.
struct ClientText {
    QString caption;
    QString column; // of `clientes`
    QString text;
    bool digitsOnly = false; // a CEP or a phone
};

// The columns of a client as the client registry edits them.
struct ClientData {
    QString cpf; // CPF or CNPJ as typed
    QString rg;
    QDate dtnasc; // null: no birth date
    QString sexo; // "M", "F" or empty
    QString nome;
    QString cep; // digits
    QString bairro, endereco, estado, cidade;
    QString fone1, fone2, fone3; // digits
    QString email, homepage, obs;
};

// Steps of the client registry over `dm.clientes`.
class ClientRecords : public RegistryRecords {
public:
    explicit ClientRecords(Tdm& dm);
    static const RegistryTable& registry();

    // A stored zero date reads as no date.
    static ClientData fromCurrentRow(Query& list);

    enum class SaveOutcome { Saved, InvalidCpf, InvalidCnpj, Refused };
    // Refuses a filled document that is no whole valid CPF or CNPJ (an
    // empty one is allowed), and (Refused, with refusal() naming the field)
    // a blank name, a text longer than its column or a CEP or phone holding
    // anything but digits. A new client gets `tipo` from its document and `cadastro`
    // today; a change leaves both alone. Row and audit row are written
    // together; a refused statement throws and writes nothing.
    SaveOutcome save(std::optional<int> code, const ClientData& data, int* savedCode = nullptr);
    // Why the last save was Refused, and the caption of the field refused.
    const QString& refusal() const { return refusal_.message; }
    const QString& refusedField() const { return refusal_.field; }

    // The refusal of the first text that a required column (a client's
    // name) holds blank ("Preencha o campo Cliente"), that is longer than
    // its column, or of a digits field holding anything else ("O campo CEP
    // aceita só dígitos"), with the caption of its field; empty when they
    // all pass.
    static FieldRefusal textsRefusal(Connection& connection, const std::vector<ClientText>& texts);

    // States and municipalities of `municipios`.
    QStringList states() const;
    QStringList citiesOf(const QString& uf) const;
    bool cityExists(const QString& name) const;
    // The municipality of an IBGE code in the state; empty when none.
    QString cityOfIbge(const QString& uf, const QString& code) const;

    // The one client of the registry's printout.
    static void openCard(Query& rows, int client);
    // The client's services received at the cashier, newest first.
    static void openHistory(Query& history, int client);

    // The list as the window leaves it when it closes: closed, on every
    // client by code.
    void closeList();

private:
    FieldRefusal refusal_;
};

} // namespace qv
