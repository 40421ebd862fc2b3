#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace qv {

class Connection;

// What came back of a sale under its returns: the one reading of it for the
// return itself (what may still come back), the sale's cancellation (what
// is in stock already) and the stock register (an exit whose goods came
// back stays).
//
// A return document is tied to the sale it brought goods back from
// (`vendadevolucao`); its 'ED' rows of payee kPayee, of products the sale
// sold, are what came back. A return taken back out has no rows left and no
// longer counts.
class SaleReturns {
public:
    // The payee that marks a return's rows.
    static constexpr int kPayee = 3;

    // Locks the rows of the sale of that number, whatever their state, until
    // the current transaction ends. A return, the sale's cancellation and the
    // deletion of its exits take this lock first, so that none of them
    // overlaps another of the same sale.
    static void lockSale(Connection& connection, const QString& vendaI);

    // The condition over `movestoque` (columns unprefixed) that chooses the
    // rows that came back of the sale, and its values in order.
    static QString rows();
    static QVariantList rowValues(const QString& vendaI);

    // The return documents holding goods back from the sale, of `produto`
    // only when one is given, in order; empty when nothing came back.
    static QStringList documents(Connection& connection, const QString& vendaI,
                                 std::optional<int> produto = std::nullopt);

    // What came back of the product under every return of the sale.
    static double quantity(Connection& connection, const QString& vendaI, int produto);

    // A return an earlier version made and never printed the note of names
    // no sale (the set-up names them once), so it counts against none.
    struct Unclaimed {
        QString documento;
        QDate data;
        double qtd = 0.0;
    };
    // Such returns of the product, dated on or after the day of the sale,
    // when the sale is older than the returns' tie to their sales (the
    // upgrade); none for a later sale, whose returns are all tied.
    static std::vector<Unclaimed> unclaimed(Connection& connection, const QString& vendaI,
                                            int produto);
};

} // namespace qv
