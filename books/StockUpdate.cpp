/*
 * Keeps the stock in `produtos` and the movement rows in `movestoque` in step. A method that moves
 * several products locks their rows, works out each new stock in memory, gathers the procedure
 * calls in a batch and commits once the batch has run. The stock procedure receives the resulting
 * stock and not the difference, so the value read must stay locked until the new one is written.
 * Other methods write, revalue or retie movement rows and leave the stock alone.
 */
#include "books/StockUpdate.h"
#include "data/CodeSets.h"
#include "data/ProcedureCalls.h"
#include "data/Procedures.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/NumberFormat.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <map>
#include <set>

namespace qv {

double StockUpdate::lockedStock(Connection& connection, int product) {
    // The lock lasts until the transaction ends, so this has to run inside the one that writes the
    // new stock. A NULL stock counts as 0, while a missing product throws.
    QSqlQuery q = connection.run(
        QStringLiteral("SELECT estoque FROM produtos WHERE codigo = ? FOR UPDATE"), {product});
    if (!q.next())
        throw DatabaseError(QStringLiteral("Produto não Localizado: %1").arg(product));
    return q.value(0).isNull() ? 0.0 : q.value(0).toDouble();
}

StockChange StockUpdate::changeStock(Connection& connection, int product, double delta) {
    // The guard opens before the read, so that the lock and the write share one transaction.
    // Between them no other counter can change the stock that `after` is computed from.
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
    // One movement gives one change, so the result has a front.
    return moveStocks(connection, {movement}).front();
}

QString StockChange::history(const QString& what, double quantity) const {
    return history(what, FloatToStr(quantity));
}

QString StockChange::history(const QString& what, const QString& quantityText) const {
    // With `before` 10, `after` 7, `what` "Venda" and quantity 3 the text is "Estoque Anterior: 10
    // - Venda: 3 - Estoque Atual: 7".
    return QStringLiteral("Estoque Anterior: ") + FloatToStr(before) + QStringLiteral(" - ") +
           what + QStringLiteral(": ") + quantityText + QStringLiteral(" - Estoque Atual: ") +
           FloatToStr(after);
}

namespace {

// The movement as `sp_i_movestoque` takes it: the direction is the type's
// first letter unless the caller named one.
StockMovement withDirection(StockMovement row) {
    // A `Tipo` named by the caller changes what the row records but not the stock, as
    // signedQuantity goes by `TipoMov`.
    if (row.Tipo.isEmpty())
        row.Tipo = row.TipoMov.left(1);
    return row;
}

// The procedure that writes a movement row, added to a batch; the values in
// its parameter order.
void insertMovement(StatementBatch& batch, const StockMovement& m) {
    ProcedureCalls::call(batch, QStringLiteral("sp_i_movestoque"),
                         {m.data, m.TipoMov, m.Tipo, m.produto, m.und, m.qtd, m.VlrUnit, m.desconto,
                          m.VlrTotal, m.documento, m.favorecido, m.vendedor, m.local, m.baseicms,
                          m.vlricms, m.nftipo, m.nfserie});
}

// Values bound in one statement at most.
constexpr qsizetype kChunk = 500;

// The stock of every product listed, their rows locked in one statement in
// code order (two documents sharing products then never wait for each
// other crosswise). Throws when a product does not exist.
std::map<int, double> lockAll(Connection& connection, const std::set<int>& products) {
    // The set must not be empty, or the list would read `IN ()`; the callers return before that.
    QStringList marks;
    QVariantList codes;
    for (const int product : products) {
        marks << QStringLiteral("?");
        codes << product;
    }
    QSqlQuery q = connection.run(QStringLiteral("SELECT codigo, estoque FROM produtos WHERE codigo "
                                                "IN (%1) ORDER BY codigo FOR UPDATE")
                                     .arg(marks.join(QLatin1Char(','))),
                                 codes);
    std::map<int, double> stock;
    while (q.next())
        stock[q.value(0).toInt()] = q.value(1).isNull() ? 0.0 : q.value(1).toDouble();
    // A missing product simply yields no row, so it shows only by comparing with the list asked
    // for. The throw comes before anything is written.
    for (const int product : products)
        if (!stock.count(product))
            throw DatabaseError(QStringLiteral("Produto não Localizado: %1").arg(product));
    return stock;
}

} // namespace

std::vector<StockChange> StockUpdate::moveStocks(Connection& connection,
                                                 const std::vector<StockMovement>& movements) {
    std::vector<StockChange> changes;
    if (movements.empty())
        return changes;
    // The set names each product once, however many movements it has, and in ascending order.
    std::set<int> products;
    for (const StockMovement& m : movements)
        products.insert(m.produto);
    TransactionGuard guard(connection);
    // Lock first: the movement rows and the new stock belong together.
    std::map<int, double> stock = lockAll(connection, products);
    changes.reserve(movements.size());
    // Every call of the document in one round trip, in the same order.
    StatementBatch calls;
    // Movements of one product build on each other: with a stock of 10, outgoing quantities 3 and
    // 2 give the changes 10 to 7 and 7 to 5, and the last call leaves 5.
    for (const StockMovement& m : movements) {
        const StockMovement row = withDirection(m);
        StockChange change;
        change.product = row.produto;
        change.before = stock[row.produto];
        change.after = change.before + signedQuantity(row.TipoMov, row.qtd);
        insertMovement(calls, row);
        ProcedureCalls::sp_a_produtosest(calls, row.produto, change.after);
        // Without this the next movement of the product would start from the stock first read, and
        // its call would overwrite the effect of this one.
        stock[row.produto] = change.after;
        changes.push_back(change);
    }
    // Until here the calls are only gathered; a failure while they run leaves the commit
    // unreached.
    calls.run(connection);
    guard.commit();
    return changes;
}

// Adds the row to the caller's batch without touching the stock; nothing is written until the
// caller runs the batch.
void StockUpdate::recordMovement(StatementBatch& batch, const StockMovement& movement) {
    insertMovement(batch, withDirection(movement));
}

void StockUpdate::recordMovements(Connection& connection,
                                  const std::vector<StockMovement>& movements) {
    if (movements.empty())
        return;
    // One transaction for the whole list, so its rows are stored together or not at all.
    TransactionGuard guard(connection);
    StatementBatch calls;
    for (const StockMovement& m : movements)
        recordMovement(calls, m);
    calls.run(connection);
    guard.commit();
}

std::vector<StockChange> StockUpdate::changeStocks(Connection& connection,
                                                   const std::vector<StockDelta>& deltas) {
    std::vector<StockChange> changes;
    // deleteMovements comes here with an empty list when none of its rows moved stock.
    if (deltas.empty())
        return changes;
    std::set<int> products;
    for (const StockDelta& d : deltas)
        products.insert(d.product);
    TransactionGuard guard(connection);
    std::map<int, double> stock = lockAll(connection, products);
    changes.reserve(deltas.size());
    StatementBatch calls;
    for (const StockDelta& d : deltas) {
        // `delta` carries its own sign and is added as it is; repeated products build on each
        // other as in moveStocks.
        StockChange change{d.product, stock[d.product], stock[d.product] + d.delta};
        ProcedureCalls::sp_a_produtosest(calls, d.product, change.after);
        stock[d.product] = change.after;
        changes.push_back(change);
    }
    calls.run(connection);
    guard.commit();
    return changes;
}

std::vector<DeletedMovement> StockUpdate::deleteMovements(Connection& connection,
                                                          const QString& condition,
                                                          const QVariantList& values,
                                                          const QString& order) {
    // The guard spans the read, the stock and the delete, so rows never disappear without their
    // quantity being given back. `condition` and its values serve both the SELECT and the DELETE,
    // so they must stand alone as a WHERE clause and name columns without an alias.
    TransactionGuard guard(connection);
    // Locked as they are read: a second deletion of the same rows waits,
    // then finds them gone and gives nothing back twice.
    QString select =
        QStringLiteral("SELECT produto, qtd, TipoMov, documento FROM movestoque WHERE ") +
        condition;
    if (!order.isEmpty())
        select += QStringLiteral(" ORDER BY ") + order;
    select += QStringLiteral(" FOR UPDATE");
    QSqlQuery q = connection.run(select, values);
    std::vector<DeletedMovement> rows;
    std::vector<StockDelta> deltas;
    while (q.next()) {
        DeletedMovement row;
        row.produto = q.value(0).toInt();
        row.qtd = q.value(1).toDouble();
        row.TipoMov = q.value(2).toString();
        row.documento = q.value(3).toString();
        row.given = reversal(row.TipoMov, row.qtd);
        // A row of quantity 0, or of a type that reversal does not undo, is still listed and
        // deleted but asks for no stock change.
        if (row.given != 0.0)
            deltas.push_back({row.produto, row.given});
        rows.push_back(std::move(row));
    }
    const std::vector<StockChange> changes = changeStocks(connection, deltas);
    // The changes come in the order of the rows that moved stock.
    auto change = changes.cbegin();
    // The test must be the same one that filled `deltas`, as the iterator moves on only for those
    // rows. If rows give back 5, 0 and -2 there are two changes: the first goes to row one, the
    // second to row three, and row two keeps its default.
    for (DeletedMovement& row : rows)
        if (row.given != 0.0)
            row.change = *change++;
    connection.run(QStringLiteral("DELETE FROM movestoque WHERE ") + condition, values);
    guard.commit();
    return rows;
}

void StockUpdate::setMovementTotals(Connection& connection, const QString& tipoMov,
                                    const std::vector<MovementTotal>& totals) {
    std::vector<const MovementTotal*> products;
    std::vector<const MovementTotal*> named;
    // A total that carries `row` is meant for one particular movement row, found by its former
    // values; the others are for a product that has a single row in the document.
    for (const MovementTotal& t : totals)
        (t.row ? named : products).push_back(&t);
    // The whole products' totals in statements of 500 at most: the rows
    // they are for as a table to join, and its values.
    std::vector<std::pair<QString, QVariantList>> chunks;
    // 1200 totals make chunks of 500, 500 and 200. Each total binds four values, so a full chunk
    // binds 2000 and the type.
    for (size_t from = 0; from < products.size(); from += size_t(kChunk)) {
        const size_t to = std::min(products.size(), from + size_t(kChunk));
        QStringList selects;
        QVariantList values;
        for (size_t i = from; i < to; ++i) {
            selects << (i == from
                            ? QStringLiteral("SELECT ? AS documento, ? AS produto, ? AS valor, "
                                             "? AS desconto")
                            : QStringLiteral("SELECT ?, ?, ?, ?"));
            values << products[i]->documento << products[i]->produto << products[i]->VlrTotal
                   << products[i]->desconto;
        }
        // The type goes last because its mark follows the derived table. The SELECT and the UPDATE
        // below keep that order, so one list of values serves both.
        chunks.emplace_back(selects.join(QStringLiteral(" UNION ALL ")), values << tipoMov);
    }
    TransactionGuard guard(connection);
    // Locked as they are counted: no row of these products comes in before
    // the values are written.
    for (const auto& [joined, values] : chunks) {
        QSqlQuery held =
            connection.run(QStringLiteral("SELECT M.documento, M.produto FROM movestoque M JOIN "
                                          "(%1) X ON M.documento = X.documento AND M.produto = "
                                          "X.produto WHERE M.TipoMov = ? FOR UPDATE")
                               .arg(joined),
                           values);
        // The join returns a row for each match, so a second movement row of the product repeats
        // the pair, as does a pair listed twice in the same chunk. A total that matches no row
        // passes without an error.
        std::set<std::pair<QString, int>> seen;
        while (held.next()) {
            const QString documento = held.value(0).toString();
            const int produto = held.value(1).toInt();
            if (!seen.insert({documento, produto}).second)
                throw DatabaseError(
                    QStringLiteral("O documento %1 tem mais de uma linha do produto %2: o valor "
                                   "de uma não vale para as outras. Nada foi alterado.")
                        .arg(documento)
                        .arg(produto));
        }
    }
    for (const auto& [joined, values] : chunks)
        connection.run(
            QStringLiteral("UPDATE movestoque M JOIN (%1) X ON M.documento = X.documento AND "
                           "M.produto = X.produto SET M.VlrTotal = X.valor, M.desconto = "
                           "X.desconto WHERE M.TipoMov = ?")
                .arg(joined),
            values);
    // Rows holding the same values are alike in every way a total can
    // tell, so whichever of them this one writes the document's rows come
    // to what the totals say. Each named row is locked as it is found: one
    // another counter changed since the caller read it is not there, and
    // nothing is written rather than a document left with part of its
    // values.
    const QString row =
        QStringLiteral("documento = ? AND produto = ? AND TipoMov = ? AND qtd <=> ? "
                       "AND VlrUnit <=> ? AND VlrTotal <=> ? AND desconto <=> ?");
    // These go one at a time, since each must see what the one before it wrote. With two equal
    // rows of total 50.00, the first total turns one into 48.00 and the second then finds the row
    // still at 50.00.
    for (const MovementTotal* t : named) {
        // These are the former values, in the order of the marks in `row`. `<=>` also matches NULL
        // with NULL, so a row without a discount is found, where `=` would miss it.
        const QVariantList values{t->documento,    t->produto,       tipoMov,         t->row->qtd,
                                  t->row->VlrUnit, t->row->VlrTotal, t->row->desconto};
        // A throw here leaves the commit unreached, so the values already written by this call are
        // not kept either.
        if (!connection
                 .run(QStringLiteral("SELECT 1 FROM movestoque WHERE %1 LIMIT 1 FOR UPDATE")
                          .arg(row),
                      values)
                 .next())
            throw DatabaseError(
                QStringLiteral("O documento %1 mudou enquanto seus valores eram gravados: "
                               "abra-o de novo. Nada foi alterado.")
                    .arg(t->documento));
        // The new values are bound before the former ones, as SET precedes WHERE. LIMIT 1 keeps
        // the other equal rows for their own totals.
        connection.run(
            QStringLiteral("UPDATE movestoque SET VlrTotal = ?, desconto = ? WHERE %1 LIMIT 1")
                .arg(row),
            QVariantList{t->VlrTotal, t->desconto} + values);
    }
    guard.commit();
}

QString StockUpdate::noteItems(const QString& alias) {
    // The alias carries its dot ("M.") and is put before all three columns; left empty, it gives
    // the bare names.
    return QStringLiteral("(%1documento = ? AND %1favorecido = ? AND %1TipoMov = ?)").arg(alias);
}

QVariantList StockUpdate::noteItemValues(const QString& documento, int favorecido) {
    // The type is fixed to the purchase code, so the pair chooses a supplier note's entries and
    // not other movements that share the number.
    return {documento, favorecido, QString(codes::MovePurchase)};
}

void StockUpdate::adoptUntied(Connection& connection, const QString& documento, int favorecido,
                              const QString& nfserie) {
    // A row that already has an `nftipo` is left alone, so items tied earlier keep their series.
    connection.run(QStringLiteral("UPDATE movestoque SET nftipo = 'E', nfserie = ? WHERE nftipo "
                                  "IS NULL AND ") +
                       noteItems(),
                   QVariantList{nfserie} + noteItemValues(documento, favorecido));
}

void StockUpdate::setMovementNote(Connection& connection, const QString& condition,
                                  const QVariantList& values, int favorecido, const QString& nftipo,
                                  const QString& nfserie) {
    // The three new values are bound ahead of the condition's own. The payee changes together with
    // the note, so a condition that names `favorecido` must be given the former one.
    connection.run(QStringLiteral("UPDATE movestoque SET favorecido = ?, nftipo = ?, nfserie = ? "
                                  "WHERE ") +
                       condition,
                   QVariantList{favorecido, nftipo, nfserie} + values);
}

void StockUpdate::setMovementPayee(Connection& connection, const QString& documento,
                                   const QString& tipoMov, int favorecido) {
    // This reaches all rows of the document and type, whatever payee they had, and leaves their
    // note as it was.
    connection.run(
        QStringLiteral("UPDATE movestoque SET favorecido = ? WHERE documento = ? AND TipoMov = ?"),
        {favorecido, documento, tipoMov});
}

double StockUpdate::signedQuantity(const QString& tipoMov, double quantity) {
    // A type that does not begin with "E" takes stock out, even an empty one: "E" with 5 gives 5,
    // "S" with 5 gives -5.
    return tipoMov.startsWith(QLatin1Char('E')) ? quantity : -quantity;
}

// Deleting an entry of 5 gives -5 and deleting an exit of 5 gives 5. Any other first letter gives
// 0, which deleteMovements reads as nothing to give back.
double StockUpdate::reversal(const QString& tipoMov, double quantity) {
    if (tipoMov.startsWith(QLatin1Char('E')))
        return -quantity;
    if (tipoMov.startsWith(QLatin1Char('S')))
        return quantity;
    return 0.0;
}

} // namespace qv
