/*
 * Checks a client's typed fields, turns them into column values for `clientes`, and holds the SQL
 * for the client's card, history and municipality choices. A save passes three steps in order: the
 * kind of the document, the field rules taken from the table's metadata, then the row write
 * through saveRow. The first two report an outcome before anything is written. The reason of a
 * refusal stays in refusal_ until the next save, so it is read right after a Refused outcome.
 * openCard and openHistory replace the SQL of the Query they are given.
 */
#include "registries/ClientRecords.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "registries/ClientType.h"
#include "routines/DocumentNumbers.h"
#include "routines/FieldTexts.h"

#include <QSqlQuery>

namespace qv {

const RegistryTable& ClientRecords::registry() {
    // Built once, on the first call, and shared by later ones. Being static, it can be handed to
    // the base class before this object exists. The values are positional and must follow the
    // order of RegistryTable's members: several are the same text `nome`, so a swap would still
    // compile.
    static const RegistryTable table{
        QStringLiteral("clientes"),
        {
            {QStringLiteral("rbcodigo"), QStringLiteral("Código"), QStringLiteral("codigo"),
             SearchMatch::Code},
            {QStringLiteral("rbnome"), QStringLiteral("Nome"), QStringLiteral("nome"),
             SearchMatch::Contains},
            {QStringLiteral("rbcpf"), QStringLiteral("CPF"), QStringLiteral("cpf"),
             SearchMatch::Equals},
            {QStringLiteral("rbgeral"), QStringLiteral("Geral"), QString(), SearchMatch::General},
        },
        QStringLiteral("rbnome"),
        QStringLiteral("nome"),
        QString(),
        QStringLiteral("nome"),
        QStringLiteral("docreceber"),
        QStringLiteral("cliente"),
        AuditRoutine::Cliente,
    };
    return table;
}

ClientRecords::ClientRecords(Tdm& dm) : RegistryRecords(dm, dm.clientes, registry()) {}

// Reads whatever row `list` stands on, so the caller positions it first.
ClientData ClientRecords::fromCurrentRow(Query& list) {
    auto t = [&](const char* column) {
        return list.fieldByName(QString::fromLatin1(column)).asString();
    };
    ClientData d;
    d.cpf = t("cpf");
    d.rg = t("rg");
    const QDate birth = list.fieldByName(QStringLiteral("dtnasc")).asDate();
    // 1899-12-30, day zero of a TDateTime count, is dropped like an invalid date. Saving such a
    // client again therefore writes NULL in place of the zero date.
    d.dtnasc = birth.isValid() && birth != QDate(1899, 12, 30) ? birth : QDate();
    d.sexo = t("sexo");
    d.nome = t("nome");
    d.cep = t("cep");
    d.bairro = t("bairro");
    d.endereco = t("endereco");
    d.estado = t("estado");
    d.cidade = t("cidade");
    d.fone1 = t("fone1");
    d.fone2 = t("fone2");
    d.fone3 = t("fone3");
    d.email = t("email");
    d.homepage = t("homepage");
    d.obs = t("obs");
    return d;
}

// The texts are tried in the order given and the first refusal ends the search, so the caller's
// order decides which field is named. Within one text the tests run blank, digits, length: "12a"
// in a digits field is refused for its letter before its length is looked at.
FieldRefusal ClientRecords::textsRefusal(Connection& connection,
                                         const std::vector<ClientText>& texts) {
    const TableInfo& table = connection.tableInfo(QStringLiteral("clientes"));
    for (const ClientText& t : texts) {
        // Null when the table has no such column: the required and length tests are then skipped,
        // while the digits test still applies.
        const ColumnInfo* column = table.column(t.column);
        // Named by its caption on the window, not by its column.
        if (column && column->required && t.text.trimmed().isEmpty())
            return {t.caption, fields::fillIn(t.caption)};
        if (t.digitsOnly)
            if (QString refusal = fields::notDigits(t.caption, t.text); !refusal.isEmpty())
                return {t.caption, refusal};
        // A maxChars of 0 sets no limit.
        if (column && column->maxChars > 0)
            if (QString refusal = fields::tooLong(t.caption, t.text, column->maxChars);
                !refusal.isEmpty())
                return {t.caption, refusal};
    }
    return {};
}

ClientRecords::SaveOutcome ClientRecords::save(std::optional<int> code, const ClientData& d,
                                               int* savedCode) {
    // Cleared first, so an InvalidCpf or InvalidCnpj outcome does not carry the message of an
    // earlier refusal.
    refusal_ = {};
    switch (CheckDocument(d.cpf)) {
    case DocumentKind::Empty:
    case DocumentKind::Cpf:
    case DocumentKind::Cnpj:
        break;
    case DocumentKind::Invalid:
        // Exactly 14 digits are reported as a bad CNPJ; an invalid document of 11, 13 or 15 digits
        // comes back as InvalidCpf.
        return DocumentDigits(d.cpf).size() == 14 ? SaveOutcome::InvalidCnpj
                                                  : SaveOutcome::InvalidCpf;
    }
    // The captions are the registry window's.
    const std::vector<ClientText> texts = {
        {QStringLiteral("CNPJ/CPF(MF)"), QStringLiteral("cpf"), d.cpf},
        {QStringLiteral("R.G./I.E."), QStringLiteral("rg"), d.rg},
        {QStringLiteral("Cliente"), QStringLiteral("nome"), d.nome},
        {QStringLiteral("CEP"), QStringLiteral("cep"), d.cep, true},
        {QStringLiteral("Bairro"), QStringLiteral("bairro"), d.bairro},
        {QStringLiteral("Endereço"), QStringLiteral("endereco"), d.endereco},
        {QStringLiteral("Estado"), QStringLiteral("estado"), d.estado},
        {QStringLiteral("Cidade"), QStringLiteral("cidade"), d.cidade},
        {QStringLiteral("Telefone 1"), QStringLiteral("fone1"), d.fone1, true},
        {QStringLiteral("Telefone 2"), QStringLiteral("fone2"), d.fone2, true},
        {QStringLiteral("Telefone 3"), QStringLiteral("fone3"), d.fone3, true},
        {QStringLiteral("Sexo"), QStringLiteral("sexo"), d.sexo},
        {QStringLiteral("E-mail"), QStringLiteral("email"), d.email},
        {QStringLiteral("Instagran"), QStringLiteral("homepage"), d.homepage},
        {QStringLiteral("Observação"), QStringLiteral("obs"), d.obs}};
    refusal_ = textsRefusal(dm().ZConnection1, texts);
    if (refusal_)
        return SaveOutcome::Refused;
    // The texts go into the columns as typed: the trimming in textsRefusal serves its blank test
    // alone.
    Columns columns;
    for (const ClientText& t : texts)
        columns.push_back({t.column, t.text});
    // No date is NULL, never a zero date.
    columns.push_back(
        {QStringLiteral("dtnasc"), d.dtnasc.isValid() ? QVariant(d.dtnasc) : QVariant()});
    // The document has passed the check above, so it is empty, a CPF or a CNPJ here; an empty one
    // has no digits and gives 'F'.
    if (!code) {
        columns.push_back({QStringLiteral("tipo"), QString(ClientTypeOf(d.cpf))});
        columns.push_back({QStringLiteral("cadastro"), Clock::today()});
    }
    const int saved = saveRow(code, columns, d.nome);
    // Reached only once saveRow has returned: after a refusal or an exception the caller's
    // variable keeps its old value.
    if (savedCode)
        *savedCode = saved;
    return SaveOutcome::Saved;
}

// The grouping gives each UF once, however many municipalities it has.
QStringList ClientRecords::states() const {
    QStringList out;
    QSqlQuery q =
        dm().ZConnection1.run(QStringLiteral("select UF from municipios group by UF order by UF"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList ClientRecords::citiesOf(const QString& uf) const {
    QStringList out;
    QSqlQuery q = dm().ZConnection1.run(
        QStringLiteral("select Municipio from municipios where UF = ? order by Municipio"), {uf});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The query selects a constant, so only the presence of a row matters: no row leaves the value
// invalid.
bool ClientRecords::cityExists(const QString& name) const {
    return dm()
        .ZConnection1
        .scalar(QStringLiteral("select 1 from municipios where Municipio = ? limit 1"), {name})
        .isValid();
}

// The bindings follow the SQL, Codigo then UF, which is the reverse of the parameters.
QString ClientRecords::cityOfIbge(const QString& uf, const QString& code) const {
    return dm()
        .ZConnection1
        .scalar(QStringLiteral("select Municipio from municipios where Codigo = ? and UF = ?"),
                {code, uf})
        .toString();
}

void ClientRecords::openCard(Query& rows, int client) {
    rows.close();
    rows.setSql(QStringLiteral("select * from clientes where codigo = :codigo"));
    // Parameters are set by position: 0 is :codigo, the statement's only one.
    rows.param(0).setAsInteger(client);
    rows.open();
}

// The statement is built by appending lines, so the previous text must be cleared first. The join
// is an inner one: a history row whose `servico` matches no product code is left out.
void ClientRecords::openHistory(Query& history, int client) {
    history.close();
    history.clearSql();
    history.addSql(QStringLiteral(
        "SELECT h.codigo,h.pedido,h.data,h.hora,p.nome as nomeservico,h.qtd,h.valor"));
    history.addSql(QStringLiteral("from historicoclie h, produtos p"));
    history.addSql(QStringLiteral("where h.servico=p.codigo"));
    history.addSql(QStringLiteral("and h.cliente = :cliente"));
    history.addSql(QStringLiteral("order by h.data desc"));
    history.param(0).setAsInteger(client);
    history.setDisplayFormat(QStringLiteral("valor"), MoneyPicture());
    history.open();
}

// The statement is put back but not opened, so the list has no rows to read until something opens
// it again.
void ClientRecords::closeList() {
    list().close();
    list().clearSql();
    list().setSql(QStringLiteral("select * from clientes order by codigo"));
}

} // namespace qv
