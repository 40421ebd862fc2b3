/*
 * Sets up the shared datasets on one connection and moves them between their own SQL and the SQL
 * of the windows. Construction lists the datasets, records a starting statement for those that
 * have one, puts it on them and sets the display formats, without opening any. Later calls swap a
 * dataset's statement in place, so whoever uses a dataset next finds the SQL the last caller left,
 * unless it is restored or reopened. Series of listings can be read ahead on a second session, and
 * fields can be looked up by a name joining dataset and column.
 */
#include "data/Tdm.h"
#include "BuildSettings.h"
#include "platform/db/ReadAhead.h"
#include "platform/locale/NumberFormat.h"

#include <algorithm>
#include <optional>

namespace qv {

Tdm* dm = nullptr;

namespace {
ConnectionSettings buildSettings() {
    ConnectionSettings s;
    s.host = QString::fromLatin1(build::kHost);
    s.port = build::kPort;
    s.database = QString::fromLatin1(build::kDatabase);
    s.user = QString::fromLatin1(build::kUser);
    s.password = QString::fromLatin1(build::kPassword);
    s.caFile = QString::fromUtf8(build::kCaFile);
    return s;
}
} // namespace

Tdm::Tdm(QObject* parent) : Tdm(buildSettings(), parent) {}

// The connection gets its settings here but is not opened by this constructor.
Tdm::Tdm(const ConnectionSettings& settings, QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("dm"));
    ZConnection1.setSettings(settings);
    setUp();
}

Tdm::~Tdm() {
    // The datasets read through the connection, so they are closed before it is.
    for (Query* q : datasets_)
        q->close();
    ZConnection1.close();
}

void Tdm::setUp() {
    // This list drives the starting SQL, the closing in the destructor and the lookup of
    // persistent fields; a dataset left out of it would miss all three.
    datasets_ = {&clientes,
                 &rastro,
                 &usuarios,
                 &parametros,
                 &fornecedores,
                 &docreceber,
                 &DocReceberGeral,
                 &formapagto,
                 &financeiro,
                 &ContasCorrente,
                 &PlanoContas,
                 &DocPagarGeral,
                 &docpagar,
                 &mapafaturamento,
                 &mapadesembolso,
                 &retorno,
                 &TotalDocPagar,
                 &TotalDocReceber,
                 &graf_planocontas,
                 &contascorrente_saldo,
                 &grupos,
                 &produtos,
                 &nf,
                 &movestoque,
                 &municipios,
                 &funcoes_servicos,
                 &pedidos,
                 &movpedido,
                 &controlcaixa,
                 &historicoclie,
                 &venda,
                 &movvenda,
                 &produtos_composto,
                 &vendaformaspagto,
                 &cfop,
                 &vendatroc,
                 &vendacheques,
                 &pedidosOT};

    // The statements that are not a plain read of one table go in first, because the loop below
    // fills in only names that have no entry yet. This join drops receivables whose client has no
    // row.
    initialSql_.insert(QStringLiteral("DocReceberGeral"),
                       QStringLiteral("select C.nome,D.doc,D.emissao,D.vencto,D.liquido,\n"
                                      "D.tipo,D.cod,D.atraso,D.valoratraso,D.juros1,D.multa1,\n"
                                      "D.pgto,D.valorpago,D.N_numero,D.cliente,D.nf\n"
                                      "from Clientes C, DocReceber D\n"
                                      "where (D.cliente=C.codigo)"));
    // Unlike the receivables, this list is limited to titles without a payment date.
    initialSql_.insert(
        QStringLiteral("DocPagarGeral"),
        QStringLiteral(
            "select F.nome,D.doc,D.emissao,D.vencto,D.valor,\n"
            "D.tipo,D.localcob,D.localcob,D.cod,D.atraso,D.valoratraso,D.juros1,D.multa1,\n"
            "D.pgto,D.obs,D.valorpago,D.percjuros,D.multa,D.juros,\n"
            "D.desconto,D.Autorizado,D.DataAutorizacao,D.AutorizadoPor\n"
            "from Fornecedores F, DocPagar D\n"
            "where (D.fornecedor=F.codigo) and (D.pgto is null)"));
    // A sum over no rows is null rather than 0, so an empty table gives a null total.
    initialSql_.insert(QStringLiteral("TotalDocPagar"),
                       QStringLiteral("select sum(valor) as total from docpagar"));
    initialSql_.insert(QStringLiteral("TotalDocReceber"),
                       QStringLiteral("select sum(liquido) as total from docreceber"));

    // Every other dataset opens on its whole table, but for the four that
    // wait for a window to give them their SQL.
    const QStringList setByWindow{QStringLiteral("municipios"), QStringLiteral("funcoes_servicos"),
                                  QStringLiteral("controlcaixa"), QStringLiteral("pedidosOT")};
    for (Query* q : datasets_)
        if (!initialSql_.contains(q->name()) && !setByWindow.contains(q->name()))
            initialSql_.insert(q->name(), QStringLiteral("select * from ") + q->name());

    // Runs once the map is complete; the four datasets without an entry end up with no SQL.
    for (Query* q : datasets_)
        restoreSql(*q);

    const QString money = MoneyPicture();
    // Only these amounts are formatted: the grids show days late, the
    // payables' amount with charges and their rates, interest and discount
    // as plain numbers.
    for (const char* c : {"liquido", "valoratraso", "juros1", "multa1", "valorpago"})
        DocReceberGeral.setDisplayFormat(QLatin1String(c), money);
    for (const char* c : {"valor", "juros1", "multa1", "valorpago"})
        DocPagarGeral.setDisplayFormat(QLatin1String(c), money);
    financeiro.setDisplayFormat(QStringLiteral("credito"), money);
    financeiro.setDisplayFormat(QStringLiteral("debito"), money);
    for (const char* c : {"compra", "custo", "venda"})
        produtos.setDisplayFormat(QLatin1String(c), money);
    grupos.setDisplayFormat(QStringLiteral("vlrvenda"), money);
    for (const char* c : {"descreal", "desccc", "desccd"})
        grupos.setDisplayFormat(QLatin1String(c), QStringLiteral("0.00"));
    vendaformaspagto.setDisplayFormat(QStringLiteral("valor"), money);
    vendacheques.setDisplayFormat(QStringLiteral("valor"), money);
    movvenda.setDisplayFormat(QStringLiteral("seq"), QStringLiteral("000"));
}

// The lookup is case-sensitive, and an unknown name gives a null string.
QString Tdm::initialSql(const QString& datasetName) const {
    return initialSql_.value(datasetName);
}

void Tdm::restoreSql(Query& q) const {
    q.clearSql();
    const QString sql = initialSql(q.name());
    if (!sql.isEmpty())
        q.setSql(sql);
}

// Meant for a dataset with an entry in the map; one that waits for a window's SQL would be opened
// here without any statement.
void Tdm::reopen(Query& q) const {
    q.close();
    restoreSql(q);
    q.open();
}

namespace {

// Puts the statement and its parameters, by position, on a closed dataset.
void setOn(Query& q, const QStringList& lines, const QVariantList& params) {
    q.close();
    q.clearSql();
    for (const QString& line : lines)
        q.addSql(line);
    // Set after the text is complete, because the positions refer to the placeholders in it.
    for (int i = 0; i < params.size(); ++i)
        q.param(i).setValue(params.at(i));
}

} // namespace

void Tdm::reopenOn(Query& q, const QStringList& lines, const QVariantList& params) {
    setOn(q, lines, params);
    q.open();
}

void Tdm::openInTurn(Query& q, const std::vector<Listing>& listings,
                     const std::function<void(std::size_t)>& use) {
    // Another session would not see what a transaction under way wrote.
    std::optional<ReadAhead> ahead;
    // A single listing has nothing to read ahead, so no second session is set up for it.
    if (listings.size() > 1 && !q.connection().inTransaction()) {
        std::vector<ReadAhead::Statement> statements;
        for (std::size_t i = 1; i < listings.size(); ++i) {
            // The dataset serves here as a workbench: each later listing is put on it just to
            // obtain its bound SQL and values, and the loop below sets it again before opening.
            setOn(q, listings[i].lines, listings[i].params);
            ReadAhead::Statement s;
            s.sql = q.boundSql(s.values);
            statements.push_back(std::move(s));
        }
        ahead.emplace(q.connection().settings(), std::move(statements));
    }
    for (std::size_t i = 0; i < listings.size(); ++i) {
        setOn(q, listings[i].lines, listings[i].params);
        std::optional<ReadRows> read;
        // The first listing is not among the statements read ahead, so positions shift by one:
        // listing 2 is statement 1.
        if (ahead && i > 0)
            read = ahead->take(i - 1);
        if (read)
            q.open(std::move(*read));
        else
            q.open();
        // The callback has to finish with the rows before it returns, since the next round closes
        // the dataset.
        use(i);
    }
}

// The condition matches no row but still brings the table's columns, which the new row needs. The
// dataset's name must be its table's name, and the narrowed SQL stays on it until restored or
// replaced.
void Tdm::startInsert(Query& q) const {
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("select * from ") + q.name());
    q.addSql(QStringLiteral("where (1=2)"));
    q.open();
    q.insert();
}

Field& Tdm::persistentField(const QString& componentName) const {
    // Dataset names can prefix one another ("venda", "vendaformaspagto"):
    // try the longest dataset name first, then shorter ones.
    QList<Query*> candidates;
    for (Query* q : datasets_)
        if (componentName.startsWith(q->name(), Qt::CaseInsensitive))
            candidates << q;
    std::sort(candidates.begin(), candidates.end(),
              [](Query* a, Query* b) { return a->name().size() > b->name().size(); });
    // The rest of the name after the dataset's is the column: "vendaformaspagtovalor" is tried as
    // "valor" in vendaformaspagto, then as "formaspagtovalor" in venda. A dataset without that
    // column passes the search on to the next.
    for (Query* q : candidates)
        if (Field* f = q->findField(componentName.mid(q->name().size())))
            return *f;
    throw DatabaseError(
        QStringLiteral("Campo '%1' não encontrado no módulo de dados").arg(componentName));
}

} // namespace qv
