#pragma once
#include "data/StockMovement.h"
#include "platform/db/Connection.h"

#include <QVariant>
#include <map>
#include <set>
#include <vector>

namespace qv {

// The bonus products that a composite group (`produtos_composto`) gives with
// what a document sells. Each leaves stock once per document, whatever the
// number of products of its groups sold, and not at all when the document
// already has its exit (a receipt run again after a cancellation).
class BonusExits {
public:
    // The payee of every bonus exit.
    static constexpr int kPayee = 21;

    // `groupsSold` is a query of the `grupo` of the products the document
    // sells, with `source` as its one parameter; `documento` is the number
    // its exits carry.
    BonusExits(Connection& connection, const QString& groupsSold, const QVariant& source,
               const QString& documento);

    // The bonus exits that the group of a sold product still gives, made
    // from the product's own exit `sold`: its date, document and place.
    std::vector<StockMovement> exitsFor(const StockMovement& sold, const QString& grupo);

private:
    struct Row {
        int produto = 0;
        double qtd = 0.0;
        QString undint;
        double custo = 0.0;
    };
    std::map<QString, std::vector<Row>> byGroup_;
    std::set<int> taken_;
};

} // namespace qv
