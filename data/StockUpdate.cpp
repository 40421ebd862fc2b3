#include "data/StockUpdate.h"
#include "data/Procedures.h"
#include "platform/db/TransactionGuard.h"

#include <QSqlQuery>

namespace qv {

double StockUpdate::lockedStock(Connection& connection, int product) {
    QSqlQuery q = connection.run(
        QStringLiteral("SELECT estoque FROM produtos WHERE codigo = ? FOR UPDATE"), {product});
    if (!q.next())
        throw DatabaseError(QStringLiteral("Produto não Localizado: %1").arg(product));
    return q.value(0).isNull() ? 0.0 : q.value(0).toDouble();
}

StockChange StockUpdate::changeStock(Connection& connection, int product, double delta) {
    TransactionGuard guard(connection);
    StockChange change;
    change.product = product;
    change.before = lockedStock(connection, product);
    change.after = change.before + delta;
    Procedures::sp_a_produtosest(connection, product, change.after);
    guard.commit();
    return change;
}

StockChange StockUpdate::moveStock(Connection& connection, const StockMovement& movement) {
    StockMovement row = movement;
    if (row.Tipo.isEmpty())
        row.Tipo = row.TipoMov.left(1);
    TransactionGuard guard(connection);
    StockChange change;
    change.product = row.produto;
    // Lock first: the movement row and the new stock belong together.
    change.before = lockedStock(connection, row.produto);
    change.after = change.before + signedQuantity(row.TipoMov, row.qtd);
    Procedures::sp_i_movestoque(connection, row);
    Procedures::sp_a_produtosest(connection, row.produto, change.after);
    guard.commit();
    return change;
}

double StockUpdate::signedQuantity(const QString& tipoMov, double quantity) {
    return tipoMov.startsWith(QLatin1Char('E')) ? quantity : -quantity;
}

} // namespace qv
