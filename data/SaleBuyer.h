#pragma once
#include <QString>
#include <optional>

namespace qv {

class Connection;

// Who bought a closed sale, whatever it was paid with: the one reading of
// it for the notes, the reprint, the cancellation and the stock exits.
//
// A sale closed in one kind has one row, and its `cliente` is its buyer (a
// card sale's titles name the operator, its row the buyer). A sale closed
// in several kinds has a row per kind whose `cliente` owes that part (a
// card operator for a card's part); its closing keeps the buyer in
// `comprador` on every row, and the set-up keeps it once for the sales an
// earlier version closed without it. So the buyer is one column of any
// closed row, as cheap to read for a sale of years ago as for today's.
class SaleBuyer {
public:
    // The buyer's code (0 for a sale closed without a client); nothing when
    // the sale has no closed row.
    static std::optional<int> of(Connection& connection, const QString& vendaI);

    // The buyer as a column of a closed `venda` row, for a reader that
    // reads the sale's rows in its own statement; `alias` is the table's.
    static QString column(const QString& alias = QString());

    // The buyer a closing in several kinds keeps, read from the parts the
    // clerk entered (`vendaformaspagto`): the client accepted for the sale;
    // for a sale closed without one, the client of a part not owed by a
    // card operator (a part not paid by card first, the highest kind
    // first); 0 when every part is an operator's.
    static int atClosing(Connection& connection, const QString& vendaI, int saleClient);
};

} // namespace qv
