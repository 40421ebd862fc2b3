/*
 * Works out from the stock movements what came back of a sale. `rows` and `rowValues` are two
 * halves of one condition, which `documents` and `quantity` each build into their own statement,
 * while `unclaimed` has a separate query for returns tied to no sale.
 */
#include "data/SaleReturns.h"
#include "data/CodeSets.h"
#include "platform/db/Connection.h"

#include <QSqlQuery>

namespace qv {

// Needs an open transaction: with each statement committing by itself, the lock would be gone as
// soon as the SELECT ended.
void SaleReturns::lockSale(Connection& connection, const QString& vendaI) {
    connection.run(QStringLiteral("SELECT 1 FROM venda WHERE vendaI = ? FOR UPDATE"), {vendaI});
}

QString SaleReturns::rows() {
    return QStringLiteral(
        "(TipoMov = ? AND favorecido = ? AND documento IN (SELECT documento FROM "
        "vendadevolucao WHERE vendaI = ?) AND produto IN (SELECT produto FROM movestoque WHERE "
        "documento = ? AND TipoMov = ?))");
}

// One value for each mark in `rows`, in the same order. The sale's number appears twice, first for
// the tie in `vendadevolucao`, then for the sale's own movements.
QVariantList SaleReturns::rowValues(const QString& vendaI) {
    return {QString(codes::MoveSaleReturn), kPayee, vendaI, vendaI, QString(codes::MoveSale)};
}

QStringList SaleReturns::documents(Connection& connection, const QString& vendaI,
                                   std::optional<int> produto) {
    QVariantList values = rowValues(vendaI);
    QString sql = QStringLiteral("SELECT DISTINCT documento FROM movestoque WHERE ") + rows();
    if (produto) {
        sql += QStringLiteral(" AND produto = ?");
        values << *produto;
    }
    QSqlQuery q = connection.run(sql + QStringLiteral(" ORDER BY documento"), values);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

double SaleReturns::quantity(Connection& connection, const QString& vendaI, int produto) {
    // The product's mark stands before the condition here, so its value leads the list; in
    // `documents` it comes after. SUM over no rows is NULL, which COALESCE turns into 0.
    return connection
        .scalar(QStringLiteral("SELECT COALESCE(SUM(qtd), 0) FROM movestoque WHERE produto = ? "
                               "AND ") +
                    rows(),
                QVariantList{produto} + rowValues(vendaI))
        .toDouble();
}

// The joins work as gates: if step 16 has no row, or the sale's first closed row is dated after
// the day it ran, nothing is returned. For a sale of day 10 and a step run on day 20, untied
// returns dated from 10 to 20 count, both ends included.
std::vector<SaleReturns::Unclaimed> SaleReturns::unclaimed(Connection& connection,
                                                           const QString& vendaI, int produto) {
    // The returns began to be tied to their sales when the set-up's step
    // that ties the earlier ones ran: a return of the window is tied from
    // then on.
    QSqlQuery q = connection.run(
        QStringLiteral(
            "SELECT m.documento, MIN(m.data), SUM(m.qtd) FROM (SELECT DATE(feito) AS dia FROM "
            "atualizacao_passo WHERE passo = 16) u JOIN (SELECT MIN(data) AS data FROM venda "
            "WHERE vendaI = ? AND fechada = ?) v ON v.data <= u.dia JOIN movestoque m ON "
            "m.produto = ? AND m.TipoMov = ? AND m.favorecido = ? AND m.data >= v.data AND "
            "m.data <= u.dia WHERE NOT EXISTS (SELECT 1 FROM vendadevolucao d WHERE d.documento "
            "= m.documento) GROUP BY m.documento ORDER BY MIN(m.data), m.documento"),
        {vendaI, QString(QLatin1Char(codes::SaleClosed)), produto, QString(codes::MoveSaleReturn),
         kPayee});
    std::vector<Unclaimed> out;
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toDate(), q.value(2).toDouble()});
    return out;
}

} // namespace qv
