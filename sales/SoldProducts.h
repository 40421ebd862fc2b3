#pragma once
#include "data/StockMovement.h"

#include <QString>
#include <vector>

namespace qv {

class Connection;

// One product of a sale, its item rows summed: the sale's stock exits are
// one per product.
struct SoldProduct {
    int produto = 0;
    double qtd = 0.0;
    double unit = 0.0;
    double amount = 0.0; // quantity × unit, before the sale discount
    QString undint;
    QString grupo;

    // Its sale exit ('SV') with its share of the sale discount; the date,
    // document, payee, salesperson and location are the caller's.
    StockMovement saleExit(double share) const;
};

struct SoldProducts {
    std::vector<SoldProduct> products; // in the order they were first entered
    int itemRows = 0;

    // The items of sale `vendaI` (`movvenda`), one entry per product. A
    // product sold at more than one price carries the mean price and the
    // amounts as sold.
    static SoldProducts read(Connection& connection, const QString& vendaI);
};

} // namespace qv
