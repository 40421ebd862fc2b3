#pragma once
#include "registries/RegistryRecords.h"

#include <QDate>

namespace qv {

// The personnel columns of a `fornecedores` row as the employee registry
// edits them. Dates are null when not typed; numbers are the typed text.
struct EmployeeData {
    QString nome, matricula, cpf, rg, orgaoemissor, apelido;
    QString sexo;     // "M", "F" or empty
    QString situacao; // "A", "E", "F" or empty
    QDate DtAdmissao;
    QString funcao, ctps;
    QString cnh; // number text
    QDate dtcnh;
    QString PlanoSaude, endereco, bairro, cidade, estado, cep;
    QString fone1, fone2, fone3;
    QDate dtnasc;
    QString email, homepage, filiacao;
    QString Nfilhos, NDependentes; // whole-number text
    QString banco;                 // three-digit code or empty
    QString agencia, conta;
    QString tipoc;                              // "S" or "N"
    QString salario;                            // amount text as typed
    QString horaent, horalm, horaalmv, horasai; // "hh:mm" or empty
    QDate DtDemissao;
    QString folga, inss_pis, obs;
};

// Steps of the employee registry over `dm.fornecedores`, the table that
// also holds the suppliers.
class EmployeeRecords : public RegistryRecords {
public:
    explicit EmployeeRecords(Tdm& dm);
    static const RegistryTable& registry();

    static EmployeeData fromCurrentRow(Query& list);

    enum class SaveOutcome { Saved, InvalidCpf };
    // A new row is a person (`tipo` 'F') whose empty function is stored as
    // "N/I"; a change keeps the row's type, the supplier columns and every
    // stored date left empty. A number text that reads as no number throws
    // ConversionError before anything is written.
    SaveOutcome save(std::optional<int> code, const EmployeeData& data, int* savedCode = nullptr);

    // Whether the user's `parametros` level is the manager's '5'.
    bool isManager(const QString& userName) const;
    // A manager's quick CPF entry: the typed text as it stands, with its
    // audit row; the list is read again on the same row.
    void setCpf(int code, const QString& name, const QString& typed);
    // Active becomes inactive and anything else active; no audit row.
    void toggleActive(int code);
};

} // namespace qv
