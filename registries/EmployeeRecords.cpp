/*
 * Converts between a `fornecedores` row and the typed texts of an employee, and writes the row
 * back. Reading turns a zero `cnh`, a salary not above zero and zero dates into blanks. Saving
 * treats blanks by case: a new row leaves several of them out of the statement, while a change
 * writes them, dates excepted. The conversions that can throw run before saveRow, so a bad number
 * leaves the table as it was. The quick edits of the CPF and the active flag do not go through
 * save: each updates one column and then calls showSaved.
 */
#include "registries/EmployeeRecords.h"
#include "data/AuditRow.h"
#include "data/Tdm.h"
#include "platform/core/ConversionError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"
#include "routines/DocumentNumbers.h"

namespace qv {

namespace {

// An invalid date gives an invalid QVariant, which stands for NULL.
QVariant date(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant();
}

// A number typed into a numeric field: empty gives `empty`.
QVariant number(const QString& text, const QVariant& empty) {
    if (text.trimmed().isEmpty())
        return empty;
    const std::optional<double> v = StrToFloat(text);
    // A text that is no number throws instead of counting as empty, so a typing slip cannot
    // replace a stored value with `empty`.
    if (!v)
        throw ConversionError::notAFloat(text);
    return *v;
}

// Like number(), but for integers: "2" gives 2, while "2.5" or a value beyond the range of int,
// such as "3000000000", throws. Surrounding spaces are accepted.
QVariant wholeNumber(const QString& text, const QVariant& empty) {
    if (text.trimmed().isEmpty())
        return empty;
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError::notAnInteger(text);
    return v;
}

} // namespace

const RegistryTable& EmployeeRecords::registry() {
    // Positional like the client table. The condition on `funcao` tells employees from the other
    // rows of `fornecedores`, which is why save gives a new row a function even when none was
    // typed.
    static const RegistryTable table{
        QStringLiteral("fornecedores"),
        {
            {QStringLiteral("rbcodigo"), QStringLiteral("Código"), QStringLiteral("codigo"),
             SearchMatch::Code},
            {QStringLiteral("rbnome"), QStringLiteral("Nome"), QStringLiteral("nome"),
             SearchMatch::Prefix},
            {QStringLiteral("rbcpf"), QStringLiteral("CPF"), QStringLiteral("cpf"),
             SearchMatch::Equals},
            {QStringLiteral("rbgeral"), QStringLiteral("Geral"), QString(), SearchMatch::General},
            {QStringLiteral("rbapelido"), QStringLiteral("Apelido"), QStringLiteral("apelido"),
             SearchMatch::Prefix},
            {QStringLiteral("rbfuncao"), QStringLiteral("Função"), QStringLiteral("funcao"),
             SearchMatch::Prefix},
        },
        QStringLiteral("rbapelido"),
        QStringLiteral("nome"),
        QStringLiteral("funcao <> ''"),
        QStringLiteral("ativo desc,nome"),
        QStringLiteral("docpagar"),
        QStringLiteral("fornecedor"),
        AuditRoutine::Funcionario,
    };
    return table;
}

EmployeeRecords::EmployeeRecords(Tdm& dm) : RegistryRecords(dm, dm.fornecedores, registry()) {}

// Expects `list` to stand on the wanted row. The texts are in the form save takes back, so an
// untouched record can be saved again.
EmployeeData EmployeeRecords::fromCurrentRow(Query& list) {
    auto t = [&](const char* column) {
        return list.fieldByName(QString::fromLatin1(column)).asString();
    };
    auto d = [&](const char* column) {
        const QDate v = list.fieldByName(QString::fromLatin1(column)).asDate();
        // A zero date reads as null, and save skips null dates, so a zero date already stored
        // stays in the row.
        return v.isValid() && v != QDate(1899, 12, 30) ? v : QDate();
    };
    EmployeeData e;
    e.nome = t("nome");
    e.matricula = t("matricula");
    e.cpf = t("cpf");
    e.rg = t("rg");
    e.orgaoemissor = t("orgaoemissor");
    e.apelido = t("apelido");
    e.sexo = t("sexo");
    e.situacao = t("situacao");
    e.DtAdmissao = d("DtAdmissao");
    e.funcao = t("funcao");
    e.ctps = t("ctps");
    const Field& cnh = list.fieldByName(QStringLiteral("cnh"));
    // NULL and 0 both show as blank. It matches save, where a blank `cnh` on a change is written
    // as 0 and so reads back as blank.
    e.cnh = cnh.isNull() || cnh.asFloat() == 0 ? QString() : FloatToStr(cnh.asFloat());
    e.dtcnh = d("dtcnh");
    e.PlanoSaude = t("PlanoSaude");
    e.endereco = t("endereco");
    e.bairro = t("bairro");
    e.cidade = t("cidade");
    e.estado = t("estado");
    e.cep = t("cep");
    e.fone1 = t("fone1");
    e.fone2 = t("fone2");
    e.fone3 = t("fone3");
    e.dtnasc = d("dtnasc");
    e.email = t("email");
    e.homepage = t("homepage");
    e.filiacao = t("filiacao");
    e.Nfilhos = t("Nfilhos");
    e.NDependentes = t("NDependentes");
    e.banco = t("banco");
    e.agencia = t("agencia");
    e.conta = t("conta");
    e.tipoc = t("tipoc");
    const double salary = list.fieldByName(QStringLiteral("salario")).asFloat();
    // A salary of 0 or less shows as an empty text, not as a formatted zero.
    e.salario = salary > 0 ? FormatMoney(salary) : QString();
    e.horaent = t("horaent");
    e.horalm = t("horalm");
    e.horaalmv = t("horaalmv");
    e.horasai = t("horasai");
    e.DtDemissao = d("DtDemissao");
    e.folga = t("folga");
    e.inss_pis = t("inss_pis");
    e.obs = t("obs");
    return e;
}

EmployeeRecords::SaveOutcome EmployeeRecords::save(std::optional<int> code, const EmployeeData& e,
                                                   int* savedCode) {
    const DocumentKind cpf = CheckDocument(e.cpf);
    // Only a CPF or an empty document passes: a valid CNPJ is refused too, since an employee is
    // stored as a person.
    if (cpf != DocumentKind::Empty && cpf != DocumentKind::Cpf)
        return SaveOutcome::InvalidCpf;
    const bool inserting = !code;
    // Numbers are read before anything is written.
    const QVariant cnh = number(e.cnh, inserting ? QVariant() : QVariant(0.0));
    // A blank count gives an invalid value on an insert, which `optional` below drops, and 0 on a
    // change. A typed "0" is a value and is written in both cases.
    const QVariant children = wholeNumber(e.Nfilhos, inserting ? QVariant() : QVariant(0));
    const QVariant dependants = wholeNumber(e.NDependentes, inserting ? QVariant() : QVariant(0));
    const double salary = ReadTypedMoneyOr0(QStringLiteral("Salário R$"), e.salario);

    Columns columns;
    auto add = [&](const char* column, const QVariant& value) {
        columns.push_back({QString::fromLatin1(column), value});
    };
    // A value written on a change always, on an insert only when there is one.
    auto optional = [&](const char* column, const QVariant& value) {
        // The first test lets everything through on a change, so clearing `banco` or an hour there
        // overwrites the stored text. On an insert a blank is left out and the column takes its
        // default.
        if (!inserting || (value.isValid() && !value.toString().isEmpty()))
            add(column, value);
    };
    // Written only on an insert, so a change never touches the stored type.
    if (inserting)
        add("tipo", QStringLiteral("F"));
    add("cpf", e.cpf);
    add("rg", e.rg);
    add("nome", e.nome);
    add("endereco", e.endereco);
    add("bairro", e.bairro);
    add("cidade", e.cidade);
    add("estado", e.estado);
    add("cep", e.cep);
    add("fone1", e.fone1);
    add("fone2", e.fone2);
    add("fone3", e.fone3);
    add("email", e.email);
    add("homepage", e.homepage);
    add("obs", e.obs);
    optional("cnh", cnh);
    // "N/I" meets the condition `funcao <> ''` of registry(). The substitution is for inserts
    // only: a change writes the text as typed.
    add("funcao", inserting && e.funcao.isEmpty() ? QStringLiteral("N/I") : e.funcao);
    add("ctps", e.ctps);
    add("PlanoSaude", e.PlanoSaude);
    add("situacao", e.situacao);
    add("apelido", e.apelido);
    optional("Nfilhos", children);
    optional("NDependentes", dependants);
    add("filiacao", e.filiacao);
    add("orgaoemissor", e.orgaoemissor);
    add("inss_pis", e.inss_pis);
    add("sexo", e.sexo);
    // Written on inserts and changes alike, without going through `optional`.
    add("salario", salary);
    optional("banco", e.banco);
    add("agencia", e.agencia);
    add("conta", e.conta);
    add("tipoc", e.tipoc);
    add("matricula", e.matricula);
    optional("horaent", e.horaent);
    optional("horalm", e.horalm);
    optional("horaalmv", e.horaalmv);
    optional("horasai", e.horasai);
    add("folga", e.folga);
    // A date left empty keeps what is stored.
    for (const auto& [column, value] :
         {std::pair{"dtnasc", e.dtnasc}, std::pair{"dtcnh", e.dtcnh},
          std::pair{"DtAdmissao", e.DtAdmissao}, std::pair{"DtDemissao", e.DtDemissao}})
        if (value.isValid())
            add(column, date(value));
    // The first write of the method: every refusal and every number conversion lies above it.
    const int saved = saveRow(code, columns, e.nome);
    if (savedCode)
        *savedCode = saved;
    return SaveOutcome::Saved;
}

// The level is compared as text. An unknown user gives a null value, which reads as an empty
// string and so is no manager.
bool EmployeeRecords::isManager(const QString& userName) const {
    return dm().ZConnection1
               .scalar(QStringLiteral("select parametros from usuarios where nome = ?"), {userName})
               .toString() == QLatin1String("5");
}

void EmployeeRecords::setCpf(int code, const QString& name, const QString& typed) {
    // The audit row and the update share one transaction, so neither is kept without the other.
    // The audit row is filed under Vendedor, not under the Funcionario routine that registry()
    // names.
    RunTransaction(dm().ZConnection1, [&] {
        AuditRow audit;
        audit.rotina = AuditRoutine::Vendedor;
        audit.operacao = codes::AuditChange;
        audit.historico = name;
        audit.favorecido = code;
        audit.obs = QStringLiteral("CPF: ") + typed;
        audit.writeThroughDataset(dm());
        execute(QStringLiteral("update fornecedores set cpf = ? where codigo = ?"), {typed, code});
    });
    // Runs after the transaction, so the list shows the committed CPF; an exception above skips
    // it.
    showSaved(code);
}

void EmployeeRecords::toggleActive(int code) {
    // The flip is computed from the stored value, not from the row on screen, which may be older.
    // A NULL `ativo` is not equal to 'S' and becomes 'S'.
    execute(QStringLiteral("update fornecedores set ativo = if(ativo = 'S', 'N', 'S') "
                           "where codigo = ?"),
            {code});
    showSaved(code);
}

} // namespace qv
