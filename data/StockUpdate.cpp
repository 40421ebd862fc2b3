/*
 * Changes product stock under row locks, so that the value read still holds when the new one is
 * written. Each change runs inside a transaction guard: the product rows are locked and read, the
 * new stock is worked out here, stored procedures write it, and the commit comes last. The batch
 * methods lock their products in one statement and keep a running stock per product in a map.
 */
#include "data/StockUpdate.h"
#include "data/Procedures.h"
#include "platform/db/TransactionGuard.h"

#include <QSqlQuery>
#include <QStringList>
#include <map>
#include <set>

namespace qv {

// The lock lasts until the surrounding transaction ends, so the caller opens one first. A null
// stock counts as 0, while a product without a row throws.
double StockUpdate::lockedStock(Connection& connection, int product) {
    QSqlQuery q = connection.run(
        QStringLiteral("SELECT estoque FROM produtos WHERE codigo = ? FOR UPDATE"), {product});
    if (!q.next())
        throw DatabaseError(QStringLiteral("Produto não Localizado: %1").arg(product));
    return q.value(0).isNull() ? 0.0 : q.value(0).toDouble();
}

// The delta is signed: a stock of 10 with a delta of -3 is written as 7.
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
    return moveStocks(connection, {movement}).front();
}

// The map's keys name the products to lock and its values are overwritten with the stock read. It
// must hold at least one product, since an empty IN list is not valid SQL; both callers return
// early on empty input.
std::map<int, double> StockUpdate::lockStocks(Connection& connection, std::map<int, double> stock) {
    QStringList marks;
    QVariantList codes;
    for (const auto& [product, ignored] : stock) {
        marks << QStringLiteral("?");
        codes << product;
    }
    // The fixed order makes two batches that share products take their locks in the same sequence,
    // so one waits for the other instead of deadlocking.
    QSqlQuery q = connection.run(QStringLiteral("SELECT codigo, estoque FROM produtos WHERE codigo "
                                                "IN (%1) ORDER BY codigo FOR UPDATE")
                                     .arg(marks.join(QLatin1Char(','))),
                                 codes);
    std::set<int> found;
    while (q.next()) {
        const int product = q.value(0).toInt();
        found.insert(product);
        stock[product] = q.value(1).isNull() ? 0.0 : q.value(1).toDouble();
    }
    // A missing product throws here, before a movement or a new stock is written.
    for (const auto& [product, ignored] : stock)
        if (!found.count(product))
            throw DatabaseError(QStringLiteral("Produto não Localizado: %1").arg(product));
    return stock;
}

std::vector<StockChange> StockUpdate::moveStocks(Connection& connection,
                                                 const std::vector<StockMovement>& movements) {
    std::vector<StockChange> changes;
    if (movements.empty())
        return changes;
    std::map<int, double> stock;
    // A product moved several times gets one entry, as emplace ignores a key already there.
    for (const StockMovement& m : movements)
        stock.emplace(m.produto, 0.0);
    TransactionGuard guard(connection);
    // Lock first: the movement rows and the new stock belong together.
    stock = lockStocks(connection, std::move(stock));
    changes.reserve(movements.size());
    // Each row is a copy, so filling in its direction leaves the caller's movement as it was.
    for (StockMovement row : movements) {
        if (row.Tipo.isEmpty())
            row.Tipo = row.TipoMov.left(1);
        StockChange change;
        change.product = row.produto;
        change.before = stock[row.produto];
        change.after = change.before + signedQuantity(row.TipoMov, row.qtd);
        Procedures::sp_i_movestoque(connection, row);
        Procedures::sp_a_produtosest(connection, row.produto, change.after);
        // The next movement of the same product starts from here: with 10 in stock, exits of 3 and
        // 2 report 10 to 7, then 7 to 5.
        stock[row.produto] = change.after;
        changes.push_back(change);
    }
    guard.commit();
    return changes;
}

// Works as moveStocks does, repeated products included, but writes no movement row.
std::vector<StockChange>
StockUpdate::changeStocks(Connection& connection,
                          const std::vector<std::pair<int, double>>& deltas) {
    std::vector<StockChange> changes;
    if (deltas.empty())
        return changes;
    std::map<int, double> stock;
    for (const auto& [product, delta] : deltas)
        stock.emplace(product, 0.0);
    TransactionGuard guard(connection);
    stock = lockStocks(connection, std::move(stock));
    changes.reserve(deltas.size());
    for (const auto& [product, delta] : deltas) {
        StockChange change{product, stock[product], stock[product] + delta};
        Procedures::sp_a_produtosest(connection, product, change.after);
        stock[product] = change.after;
        changes.push_back(change);
    }
    guard.commit();
    return changes;
}

// A type starting with a capital E adds and any other text subtracts, an empty one too: 5 stays 5
// for "E" and becomes -5 for "S" or "T".
double StockUpdate::signedQuantity(const QString& tipoMov, double quantity) {
    return tipoMov.startsWith(QLatin1Char('E')) ? quantity : -quantity;
}

} // namespace qv
