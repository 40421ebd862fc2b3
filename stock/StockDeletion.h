#pragma once
#include <QString>
#include <optional>
#include <vector>

namespace qv {

class Tdm;

// The movements of one document of the stock window: its number, type and
// counterpart.
struct StockDocument {
    QString documento;
    QString tipoMov;
    int favorecido = 0;
};

// Deleting a stock document or one of its items, each with its audit rows,
// and reactivating listed products. A deletion gives each product back
// what its rows took (an exit's quantity returns, an entry's leaves), all in
// one transaction; a transfer's rows move no stock. A document with a live
// note (authorised, or sent and unanswered; a sale's exits: the sale's or a
// return's note) is refused (AppError naming the note and the event that
// cancels it).
class StockDeletion {
public:
    explicit StockDeletion(Tdm& dm) : dm_(dm) {}

    // Whether the logged-in user may delete (the full level of the
    // parameters area, read afresh).
    bool mayDelete();

    // Deletes every row of the document, one audit row each with the
    // motive. The number of rows deleted. A sale's exits any of whose goods
    // came back under a return are refused (AppError naming the return).
    int deleteDocument(const StockDocument& document, const QString& motive);

    // What keeps the document (or its item of `produto`) from being
    // deleted, read as it stands before the window asks anything: throws
    // the AppError the deletion would. The deletion reads it again under
    // its locks.
    void refuseFirst(const StockDocument& document, std::optional<int> produto = std::nullopt);

    // Whether a movement of the product names `documento` (the origin
    // document a sale item's deletion asks for).
    bool productHasDocument(int produto, const QString& documento);

    // Deletes the document's rows of the product with one audit row naming
    // the quantity and total shown (`obs` the origin document of a sale
    // item, else empty). A sale's exit of a product any of which came back
    // under a return is refused (AppError naming the return).
    void deleteItem(const StockDocument& document, int produto, double shownQuantity,
                    double shownTotal, const QString& obs);

    // Marks the products active, in one statement.
    void reactivate(const std::vector<int>& products);

    // The audit history of a deleted row ("DOC: ... - PRODUTO: 0007 - QTD:
    // 0002 - FAVORECIDO: 0012"), `prefix` "DOC" or "ITEM DOC".
    static QString history(const QString& prefix, const QString& documento, int produto, double qtd,
                           int favorecido);

private:
    Tdm& dm_;
};

} // namespace qv
