/*
 * Turns a sale's item rows into one entry per product and an entry into its stock exit. The caller
 * reads the products, works out each one's share of the sale discount and passes it to saleExit.
 */
#include "sales/SoldProducts.h"
#include "data/CodeSets.h"
#include "platform/db/Connection.h"
#include "platform/locale/NumberFormat.h"

#include <QSqlQuery>

namespace qv {

// The unit price stays as sold and only the total takes the discount: with an amount of 9.99 and a
// share of 1.00, VlrTotal is 8.99.
StockMovement SoldProduct::saleExit(double share) const {
    StockMovement m;
    m.TipoMov = QString(codes::MoveSale);
    m.Tipo = QString(QLatin1Char(codes::DirectionOut));
    m.produto = produto;
    m.und = undint;
    m.qtd = qtd;
    m.VlrUnit = unit;
    m.desconto = share;
    m.VlrTotal = RoundHalfAway(amount - share, 2);
    return m;
}

// The inner join drops items whose product is not in produtos, from itemRows too. A sale without
// items gives an empty list and 0.
SoldProducts SoldProducts::read(Connection& connection, const QString& vendaI) {
    SoldProducts out;
    QSqlQuery q = connection.run(
        QStringLiteral("SELECT M.produto, SUM(M.qtd), MIN(M.unit), MAX(M.unit), SUM(M.total), "
                       "COUNT(*), P.undint, P.grupo FROM movvenda M JOIN produtos P ON P.codigo = "
                       "M.produto WHERE M.vendaI = ? GROUP BY M.produto, P.undint, P.grupo "
                       "ORDER BY MIN(M.seq)"),
        {vendaI});
    while (q.next()) {
        SoldProduct p;
        p.produto = q.value(0).toInt();
        p.qtd = q.value(1).toDouble();
        const double low = q.value(2).toDouble();
        const double high = q.value(3).toDouble();
        if (low == high) {
            p.unit = low;
            p.amount = RoundHalfAway(p.qtd * p.unit, 2);
        } else {
            // Two prices: 1 at 10.00 and 2 at 8.00 total 26.00, so the unit becomes 8.67. The
            // amount is kept from the rows, as 3 × 8.67 would give 26.01. A zero quantity cannot
            // be divided by and takes the higher price.
            p.amount = RoundHalfAway(q.value(4).toDouble(), 2);
            p.unit = p.qtd != 0.0 ? RoundHalfAway(p.amount / p.qtd, 2) : high;
        }
        // Counts rows, not products: a product entered three times adds 3.
        out.itemRows += q.value(5).toInt();
        p.undint = q.value(6).toString();
        p.grupo = q.value(7).toString();
        out.products.push_back(p);
    }
    return out;
}

} // namespace qv
