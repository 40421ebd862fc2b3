#include "data/SaleReturns.h"
#include "data/CodeSets.h"
#include "platform/db/Connection.h"

#include <QSqlQuery>

namespace qv {

void SaleReturns::lockSale(Connection& connection, const QString& vendaI) {
    connection.run(QStringLiteral("SELECT 1 FROM venda WHERE vendaI = ? FOR UPDATE"), {vendaI});
}

QString SaleReturns::rows() {
    return QStringLiteral(
        "(TipoMov = ? AND favorecido = ? AND documento IN (SELECT documento FROM "
        "vendadevolucao WHERE vendaI = ?) AND produto IN (SELECT produto FROM movestoque WHERE "
        "documento = ? AND TipoMov = ?))");
}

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
    return connection
        .scalar(QStringLiteral("SELECT COALESCE(SUM(qtd), 0) FROM movestoque WHERE produto = ? "
                               "AND ") +
                    rows(),
                QVariantList{produto} + rowValues(vendaI))
        .toDouble();
}

} // namespace qv
