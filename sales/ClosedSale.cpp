/*
 * Folds the closed `venda` rows of one sale number into a single value: the query picks the rows,
 * the loop adds their amounts and the sums are rounded once at the end.
 */
#include "sales/ClosedSale.h"
#include "data/CodeSets.h"
#include "data/SaleBuyer.h"
#include "platform/db/Connection.h"
#include "platform/locale/NumberFormat.h"

#include <QSqlQuery>

namespace qv {

std::optional<ClosedSale> ClosedSale::read(Connection& connection, const QString& vendaI,
                                           bool lock) {
    QSqlQuery q = connection.run(
        QStringLiteral("SELECT `data`, operador, %1, vendedor, subtotal, desconto, total FROM "
                       "venda WHERE vendaI = ? AND fechada = ?")
                .arg(SaleBuyer::column()) +
            (lock ? QStringLiteral(" FOR UPDATE") : QString()),
        {vendaI, QString(QLatin1Char(codes::SaleClosed))});
    std::optional<ClosedSale> sale;
    while (q.next()) {
        // Built on the first row only; its amounts start at 0.0, so this row is added below like
        // the later ones.
        if (!sale)
            sale = ClosedSale{q.value(0).toDate(), q.value(1).toString(), q.value(2).toInt(),
                              q.value(3).toInt()};
        sale->subtotal += q.value(4).toDouble();
        sale->desconto += q.value(5).toDouble();
        sale->total += q.value(6).toDouble();
    }
    if (sale) {
        // Rounding waits for the full sums, as doubles drift: 0.1 + 0.2 gives 0.30000000000000004
        // and comes back as 0.3.
        sale->subtotal = RoundHalfAway(sale->subtotal, 2);
        sale->desconto = RoundHalfAway(sale->desconto, 2);
        sale->total = RoundHalfAway(sale->total, 2);
    }
    return sale;
}

} // namespace qv
