/*
 * Builds the ranked sales lists by composing one grouped SQL statement per list and reading it
 * into plain rows. Products and services supply their own select, joins and client column; a
 * common helper checks the dates, adds the client and group filters, runs the statement and fills
 * the curve. The technicians list reuses the order-item joins but composes its own text. Bound
 * values are positional, so conditions must enter the text in the order of the value list.
 */
#include "treasury/AbcCurves.h"
#include "platform/db/Connection.h"
#include "platform/db/LikePattern.h"
#include "routines/TypedCode.h"

#include <QSqlQuery>

namespace qv {
namespace {

QString dateText(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

std::optional<double> ratio(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

// These names are the aliases given in the select texts, so renaming one there breaks the sort.
// Equal figures fall back to the name.
QString orderBy(AbcCurves::Order order) {
    switch (order) {
    case AbcCurves::Order::Valor:
        return QStringLiteral("order by Total desc, nome");
    case AbcCurves::Order::Lucratividade:
        return QStringLiteral("order by Lucratividade desc, nome");
    case AbcCurves::Order::Quantidade:
        break;
    }
    return QStringLiteral("order by QTD desc, nome");
}

// The conditions the products and services curves share: the client on
// `clientColumn` and the group, whose items list the main groups and their
// sub-groups: a chosen group takes every product whose group code begins
// with the item's code (a main group lists its sub-groups' products).
// Fills the title's tail; false when the client typed is unknown.
struct Filters {
    QString client; // " and (...)" or empty
    QString group;  //
};
// The client's value is added before the group's because its condition comes first in the
// statement. An unknown client returns before the title or the values are touched.
bool filters(Connection& conn, const AbcCurves::Request& request, const QString& clientColumn,
             Filters& where, QVariantList& values, QString& title) {
    if (!request.favorecido.trimmed().isEmpty()) {
        const auto code = ParseTypedCode(request.favorecido);
        const auto name = AbcCurves::clientName(conn, request.favorecido);
        if (!code || !name)
            return false;
        where.client = QStringLiteral(" and (%1 = ?)").arg(clientColumn);
        values << *code;
        title += QStringLiteral(" - Cliente: ") + *name;
    }
    const QString item = request.grupo.trimmed();
    if (!item.isEmpty()) {
        where.group = QStringLiteral(" and (P.grupo LIKE ? ESCAPE '!')");
        // Only the code before the first space is matched: the item "0101 LENTES" binds 0101%,
        // while a main group 01 binds 01% and so takes 0101 as well.
        values << LikeEscaped(item.section(QLatin1Char(' '), 0, 0)) + QLatin1Char('%');
        title += QStringLiteral(" - Grupo: ") + item;
    }
    return true;
}

// `from` holds "%1" where the client's condition goes, the group's follows
// it.
AbcCurves::Curve curve(Connection& conn, const AbcCurves::Request& request, const QString& select,
                       const QString& from, const QString& clientColumn, const QString& title,
                       bool withCost) {
    AbcCurves::Curve c;
    if (!request.inicial.isValid() || !request.final.isValid()) {
        c.outcome = AbcCurves::Outcome::Incomplete;
        return c;
    }
    c.title = title + dateText(request.inicial) + QStringLiteral(" à ") + dateText(request.final);
    Filters where;
    // The dates lead the list because both callers place the period ahead of the other conditions.
    QVariantList values{request.inicial, request.final};
    if (!filters(conn, request, clientColumn, where, values, c.title)) {
        c.outcome = AbcCurves::Outcome::UnknownClient;
        c.message = AbcCurves::unknownClientMessage();
        return c;
    }
    // The client condition replaces %1 and the group condition lands at the end. For services that
    // extends the where clause; for products it extends the on clause of an inner join, which
    // filters just the same. Products that share a name merge into one row.
    QSqlQuery q = conn.run(select + from.arg(where.client) + where.group +
                               QStringLiteral(" group by P.nome ") + orderBy(request.order),
                           values);
    while (q.next()) {
        AbcCurves::Row r;
        r.nome = q.value(QStringLiteral("nome")).toString();
        r.und = q.value(QStringLiteral("und")).toString();
        r.QTD = q.value(QStringLiteral("QTD")).toDouble();
        r.Total = q.value(QStringLiteral("Total")).toDouble();
        r.PrecoMedio = ratio(q.value(QStringLiteral("PrecoMedio")));
        // The services select has no CustoTotal column to read.
        if (withCost)
            r.CustoTotal = ratio(q.value(QStringLiteral("CustoTotal")));
        r.Lucratividade = ratio(q.value(QStringLiteral("Lucratividade")));
        c.rows.push_back(r);
    }
    return c;
}

// The orders' items that count: orders not cancelled, paid in the period.
const QString kOrderItems =
    QStringLiteral(" from movpedido M join produtos P on M.produto = P.codigo"
                   " join pedidos S on S.pedido = M.venda");
// Kept apart from the joins so that a further join can go in before the where. An order with a
// null os_i or datapg fails these comparisons and is left out.
const QString kPaidInPeriod = QStringLiteral(" where (S.os_i <> 5) and (S.datapg between ? and ?)");

} // namespace

QStringList AbcCurves::groupItems(Connection& conn) {
    QStringList items;
    QSqlQuery q = conn.run(QStringLiteral("select codigo, descricao from grupos"));
    while (q.next())
        items << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
    // A space sorts before a digit, so "01 ..." comes ahead of "0101 ..." and a main group heads
    // its sub-groups.
    items.sort();
    return items;
}

std::optional<QString> AbcCurves::clientName(Connection& conn, const QString& typed) {
    const auto code = ParseTypedCode(typed);
    if (!code)
        return std::nullopt;
    QSqlQuery q =
        conn.run(QStringLiteral("select fantasia from clientes where codigo = ? LIMIT 1"), {*code});
    if (!q.next())
        return std::nullopt;
    // A client whose fantasia is null still counts as found, with an empty name.
    return q.value(0).toString();
}

// For example, compra 50 with qtdemb 10 and 30 units sold costs 50 / 10 * 30 = 150, and a Total of
// 200 then gives a Lucratividade of 133.33. The client condition sits in the inner select because
// it has to act before the movements are summed per product.
AbcCurves::Curve AbcCurves::products(Connection& conn, const Request& request) {
    // `compra` is the price of a package of `qtdemb` internal units; the
    // movements count internal units. The movements are summed per product
    // first: a product's cost is its unit cost times its units sold.
    const QString unitCost =
        QStringLiteral("P.compra / (case when P.qtdemb >= 1 then P.qtdemb else 1 end) * M.qtd");
    return curve(conn, request,
                 QStringLiteral("SELECT P.nome, MIN(M.und) AS und, SUM(M.qtd) AS QTD, "
                                "SUM(M.vlrtotal) AS Total, "
                                "(SUM(M.vlrtotal) / SUM(M.qtd)) AS PrecoMedio, "
                                "SUM(%1) AS CustoTotal, "
                                "(SUM(M.vlrtotal) / SUM(%1)) * 100 AS Lucratividade")
                     .arg(unitCost),
                 QStringLiteral(" FROM (select produto, min(und) as und, sum(qtd) as qtd,"
                                " sum(vlrtotal) as vlrtotal from movestoque"
                                " where (tipomov = 'SV') and (data between ? and ?)%1"
                                " group by produto) M"
                                " JOIN produtos P ON (M.produto = P.codigo)"),
                 QStringLiteral("favorecido"), QStringLiteral("Curva ABC do Período de  "), true);
}

// Lucratividade here is cost over sale, the reverse of the products' ratio: a cost of 40 on a
// Total of 100 gives 40.
AbcCurves::Curve AbcCurves::services(Connection& conn, const Request& request) {
    return curve(conn, request,
                 QStringLiteral("select P.nome, MIN(M.und) as und, sum(M.qtd) as QTD, "
                                "sum(M.total) as Total, (sum(M.total) / sum(M.qtd)) as PrecoMedio, "
                                "(sum(P.custo * M.qtd) / sum(M.total)) * 100 as Lucratividade"),
                 kOrderItems + kPaidInPeriod + QStringLiteral("%1"), QStringLiteral("S.cliente"),
                 QStringLiteral("Curva ABC por Serviços em "), false);
}

AbcCurves::TechnicianCurve AbcCurves::technicians(Connection& conn, const QDate& inicial,
                                                  const QDate& final, bool analytic) {
    TechnicianCurve c;
    if (!inicial.isValid() || !final.isValid()) {
        c.outcome = Outcome::Incomplete;
        return c;
    }
    c.title = QStringLiteral("Curva ABC por Técnicos em ") + dateText(inicial) +
              QStringLiteral(" à ") + dateText(final);
    // The inner join leaves out orders whose liberado matches no user.
    const QString from =
        kOrderItems + QStringLiteral(" join usuarios U on S.liberado = U.codigo") + kPaidInPeriod;
    // Both forms return four columns in the same order, the short one with an empty nome, so one
    // loop can read either by position.
    const QString sql =
        analytic ? QStringLiteral("select U.nome as nometec, P.nome as nome, sum(M.qtd) as qtd, "
                                  "sum(M.total) as total") +
                       from +
                       QStringLiteral(" group by U.nome, P.nome order by U.nome, qtd desc, P.nome")
                 : QStringLiteral("select U.nome as nometec, '' as nome, sum(M.qtd) as qtd, "
                                  "sum(M.total) as total") +
                       from + QStringLiteral(" group by U.nome order by U.nome");
    QSqlQuery q = conn.run(sql, {inicial, final});
    while (q.next())
        c.rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
                          q.value(3).toDouble()});
    return c;
}

} // namespace qv
