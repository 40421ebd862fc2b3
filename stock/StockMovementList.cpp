/*
 * Fills the stock window's list by rebuilding the SQL of one shared query, then reads rows back
 * from it. Each filter closes the query, replaces its text, binds by position and opens it, so the
 * previous list is gone once another filter runs. After that, current turns the row the query
 * stands on into entry field values, and listedProducts walks all the rows. The summed quantity of
 * a document is read by a separate statement and leaves the list alone.
 */
#include "stock/StockMovementList.h"
#include "data/CodeSets.h"
#include "data/Tdm.h"
#include "platform/db/LikePattern.h"
#include "platform/db/Query.h"
#include "platform/locale/NumberFormat.h"
#include "routines/FieldTexts.h"
#include "stock/PartyNames.h"

namespace qv {

// Leaves the query closed with its parameters unset: the caller binds them and opens it. The
// condition must start with "and", since it follows the join's where. That join drops movements
// whose product is not in produtos.
void StockMovementList::head(const QString& condition, const QString& order) {
    list_.close();
    list_.clearSql();
    list_.addSql(QStringLiteral("select E.*, P.nome from movestoque E, produtos P"));
    list_.addSql(QStringLiteral("where (E.produto=P.codigo)"));
    list_.addSql(condition);
    if (!order.isEmpty())
        list_.addSql(order);
}

// Matches the number alone, so documents of different parties that share it are listed together;
// ofDocument narrows to one party.
void StockMovementList::byDocument(const QString& documento) {
    head(QStringLiteral("and (E.documento = :documento)"), QStringLiteral("order by P.nome"));
    list_.param(0).setAsString(documento);
    list_.open();
}

void StockMovementList::byDate(const QDate& data) {
    head(QStringLiteral("and (E.data = :data)"), QStringLiteral("order by E.documento, P.nome"));
    list_.param(0).setAsDate(data);
    list_.open();
}

void StockMovementList::byNamePrefix(const QString& prefix) {
    head(QStringLiteral("and (P.nome like :nome escape '!')"),
         QStringLiteral("order by E.data, P.nome"));
    // The prefix is escaped before the "%" is added, so only that last sign acts as a wildcard.
    // The escape character in the SQL has to agree with LikeEscaped.
    list_.param(0).setAsString(LikeEscaped(prefix) + QLatin1Char('%'));
    list_.open();
}

// Both forms select the same column names, which current and listedProducts rely on. In the
// synthetic form a row stands for a type, not a movement: two "SC" rows of 2 and 3 become one with
// qtd 5.
void StockMovementList::byProduct(int produto, bool synthetic) {
    list_.close();
    list_.clearSql();
    if (synthetic) {
        list_.addSql(
            QStringLiteral("select E.documento, E.favorecido, E.produto, E.data, E.TipoMov, E.und, "
                           "sum(E.qtd) as qtd, E.VlrUnit, sum(E.VlrTotal) as VlrTotal, "
                           "P.nome, E.tipo, E.local, E.local2"));
    } else {
        list_.addSql(QStringLiteral(
            "select E.documento, E.favorecido, E.produto, E.data, E.TipoMov, E.und, E.qtd, "
            "E.VlrUnit, E.VlrTotal, P.nome, E.tipo, E.local, E.local2"));
    }
    list_.addSql(QStringLiteral("from movestoque E, produtos P"));
    list_.addSql(QStringLiteral("where (E.produto=P.codigo)"));
    list_.addSql(QStringLiteral("and (E.produto = :produto)"));
    list_.addSql(synthetic ? QStringLiteral("group by E.TipoMov")
                           : QStringLiteral("order by E.data, P.nome"));
    list_.param(0).setAsInteger(produto);
    list_.open();
}

void StockMovementList::ofDocument(const QString& documento, int favorecido) {
    head(QStringLiteral("and (E.documento = :documento) and (E.favorecido = :favorecido)"),
         QString());
    list_.param(0).setAsString(documento);
    list_.param(1).setAsInteger(favorecido);
    list_.open();
}

double StockMovementList::documentQuantity(const QString& documento, const QString& tipoMov) {
    return dm_.ZConnection1
        .scalar(QStringLiteral("select sum(qtd) from movestoque where documento = ? and "
                               "TipoMov = ?"),
                {documento, tipoMov})
        .toDouble();
}

std::optional<LoadedMovement> StockMovementList::current() {
    if (!list_.isActive() || list_.isEmpty())
        return std::nullopt;
    auto v = [&](const char* column) { return list_.fieldByName(QLatin1String(column)).value(); };
    LoadedMovement m;
    m.tipoMov = v("TipoMov").toString();
    m.tipo = CodeSets::movementTypeText(m.tipoMov);
    m.data = v("data").toDate();
    m.documento = v("documento").toString();
    m.favorecido = v("favorecido").toInt();
    m.produto = v("produto").toInt();
    m.produtoNome = v("nome").toString();
    m.und = v("und").toString();
    m.quantity = v("qtd").toDouble();
    // A null quantity shows as empty text, while the numeric quantity beside it is 0.
    m.qtd = v("qtd").isNull() ? QString() : FloatToStr(m.quantity);
    m.unitario = fields::moneyOf(v("VlrUnit"));
    m.total = fields::moneyOf(v("VlrTotal"));
    m.local = v("local").toString();
    const QChar direction = CodeSets::movementDirection(m.tipoMov);
    if (direction == QLatin1Char(codes::DirectionOut) ||
        direction == QLatin1Char(codes::DirectionIn)) {
        // An unknown party gives an empty name, which differs from no name at all: the latter is
        // left for directions other than in and out.
        m.favorecidoNome = PartyNames::of(dm_.ZConnection1,
                                          direction == QLatin1Char(codes::DirectionOut)
                                              ? PartyNames::Kind::Client
                                              : PartyNames::Kind::Supplier,
                                          m.favorecido)
                               .value_or(QString());
    }
    return m;
}

std::vector<int> StockMovementList::listedProducts() {
    std::vector<int> products;
    if (!list_.isActive())
        return products;
    // Rows arrive in blocks, and fetchedRows counts only those already here, so the rest is
    // fetched first; otherwise a long list would be cut short.
    while (list_.canFetchMore())
        list_.fetchMore(4096);
    const int column = list_.fieldByName(QStringLiteral("produto")).index();
    // A product with several rows appears several times; StockDeletion::reactivate removes such
    // repeats itself.
    for (int r = 0; r < list_.fetchedRows(); ++r)
        products.push_back(list_.valueAt(r, column).toInt());
    return products;
}

} // namespace qv
