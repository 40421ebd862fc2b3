#pragma once
#include "data/StockMovement.h"
#include "platform/db/Connection.h"
#include "platform/db/StatementBatch.h"

#include <optional>
#include <vector>

namespace qv {

// A product's stock before and after one change.
struct StockChange {
    int product = 0;
    double before = 0.0;
    double after = 0.0;

    // The history of its "ESTOQUE" audit row:
    // "Estoque Anterior: b - <what>: q - Estoque Atual: a".
    QString history(const QString& what, double quantity) const;
    // The same with the quantity as a text of its own (as a file wrote it).
    QString history(const QString& what, const QString& quantityText) const;
};

// A movement row as it was deleted, and what its deletion gave back to its
// product's stock.
struct DeletedMovement {
    QString documento;
    int produto = 0;
    double qtd = 0.0;
    QString TipoMov;
    double given = 0.0; // the stock's change (see reversal); 0 moves nothing
    // The product's stock before and after; none when nothing moved.
    std::optional<StockChange> change;
};

// What a movement row holds that tells it from another row of its document
// and product: its quantity, unit value, value and discount as they stand.
struct MovementRowValues {
    QVariant qtd;
    QVariant VlrUnit;
    QVariant VlrTotal;
    QVariant desconto;
};

// The value a movement of a document and product comes to, and the
// discount that takes it below its gross. A document that holds several
// rows of the product (an older program wrote a sale so) has one total for
// each row, each naming the row it is for.
struct MovementTotal {
    QString documento;
    int produto = 0;
    double VlrTotal = 0.0;
    double desconto = 0.0;
    std::optional<MovementRowValues> row = std::nullopt;
};

// An amount to add to a product's stock (negative for an exit).
struct StockDelta {
    int product = 0;
    double delta = 0.0;
};

// The one way to change `produtos.estoque` and the one writer of the stock
// movements `movestoque`, so that stock and its movements cannot drift apart:
// no other code inserts, deletes or changes a movement (a check of the test
// suite keeps it so). The stock is read with the product row locked (SELECT
// ... FOR UPDATE), the new value computed from it and set through
// `sp_a_produtosest` in the same transaction, so two counters moving the same
// product wait for each other instead of overwriting each other's result.
// Called inside a larger transaction, the helpers join it and the row stays
// locked until that transaction ends.
class StockUpdate {
public:
    // The product's stock (0 when none is recorded), its row locked until
    // the current transaction ends. Throws DatabaseError when there is no
    // such product.
    static double lockedStock(Connection& connection, int product);

    // Adds `delta` (negative for an exit) to the product's stock.
    static StockChange changeStock(Connection& connection, int product, double delta);

    // Writes the movement through `sp_i_movestoque` and moves the stock by
    // its quantity: up for a type whose first letter is 'E', down for every
    // other type.
    static StockChange moveStock(Connection& connection, const StockMovement& movement);

    // The same for several movements of one document, in their order: every
    // product involved is locked first in one statement, in code order (two
    // documents sharing products then never wait for each other crosswise);
    // a product moved twice moves from its stock after the first movement.
    // One change per movement, in the same order.
    static std::vector<StockChange> moveStocks(Connection& connection,
                                               const std::vector<StockMovement>& movements);

    // Writes movements without moving any stock: a movement put back where
    // the stock already moved when it first happened (a sale's exits
    // written again, a movement the audit trail recorded). Into the
    // caller's batch, which it runs inside its transaction; or at once.
    static void recordMovement(StatementBatch& batch, const StockMovement& movement);
    static void recordMovements(Connection& connection,
                                const std::vector<StockMovement>& movements);

    // Moves products' stock by the given amounts without writing movements
    // (a cancellation giving back what its movements took), locked the same
    // way as moveStocks. One change per entry, in their order.
    static std::vector<StockChange> changeStocks(Connection& connection,
                                                 const std::vector<StockDelta>& deltas);

    // Deletes the movements that `condition` chooses (the WHERE clause of a
    // statement over `movestoque`, its values bound in order) and gives each
    // product back what each row took (see reversal), all in one
    // transaction; the rows deleted, in the table's order or in `order` (an
    // ORDER BY list of its columns), each with its stock change.
    static std::vector<DeletedMovement> deleteMovements(Connection& connection,
                                                        const QString& condition,
                                                        const QVariantList& values,
                                                        const QString& order = QString());

    // Sets the value (`VlrTotal`) and the discount (`desconto`) of the
    // movements of type `tipoMov` of each document and product listed, so
    // that the row never says one discount beside a value of another;
    // quantities, and so stock, stay. A total that names its row is written
    // to one row holding what it names; one that does not is the product's
    // only row in the document, and a document holding several rows of it
    // is refused (DatabaseError naming it) before anything is written: one
    // value on each of them would change the document's total. One
    // statement for every 500 totals of a whole product, one for each of a
    // row; joins the caller's transaction.
    static void setMovementTotals(Connection& connection, const QString& tipoMov,
                                  const std::vector<MovementTotal>& totals);
    // A stock row is a note's item when it is of the kind the items are
    // written with ("EC") and carries the note's number and party: a sale's,
    // a return's or another document's row of that number never is. The
    // condition over `movestoque` (columns prefixed by `alias`, "E." or
    // empty) and its values in order; the note's kind and series are tied
    // beside them (`nftipo`, `nfserie`). The set-up ties by the same rule.
    static QString noteItems(const QString& alias = QString());
    static QVariantList noteItemValues(const QString& documento, int favorecido);
    // Ties to the entry note just registered (number `documento`, supplier
    // `favorecido`, series `nfserie`) the purchases of its number and
    // supplier written before it was (tied to no note yet). A purchase is
    // never an exit note's.
    static void adoptUntied(Connection& connection, const QString& documento, int favorecido,
                            const QString& nfserie);
    // Ties the movements that `condition` chooses (its values bound in
    // order) to the note of party `favorecido`, kind `nftipo` and series
    // `nfserie`, their number kept: a note moved onto another party or
    // series takes its items with it. Quantities, and so stock, stay.
    static void setMovementNote(Connection& connection, const QString& condition,
                                const QVariantList& values, int favorecido, const QString& nftipo,
                                const QString& nfserie);
    // Sets the payee (`favorecido`) of a document's movements of type
    // `tipoMov`.
    static void setMovementPayee(Connection& connection, const QString& documento,
                                 const QString& tipoMov, int favorecido);

    // The signed change a movement type makes to stock.
    static double signedQuantity(const QString& tipoMov, double quantity);
    // What deleting a movement gives back to its product's stock: an
    // entry's quantity leaves, an exit's comes back, a transfer (or a type
    // of no known direction) moves nothing.
    static double reversal(const QString& tipoMov, double quantity);
};

} // namespace qv
