#pragma once
#include "sales/SalesClosing.h"

#include <QVariantList>
#include <vector>

namespace qv {

// The printouts of a closing run, in the order they are shown: each with
// its layout, its title and operator line, the query of its rows and
// whether it prints when it has none.
class SalesClosingRun {
public:
    enum class Layout {
        SummaryPage,
        SummaryReceipt,
        SalesListPage,
        SalesListReceipt,
        ProductMovementsPage,
        ProductListReceipt,
        SellerProductsReceipt,
        CashReport, // the main till's report (no query of its own)
    };
    struct Printout {
        Layout layout;
        QString title;
        QString operatorLine;
        QStringList sql; // lines with named parameters
        QVariantList params;
        bool evenWhenEmpty = true;
    };

    // `receipt`: the 80 mm roll printer is chosen.
    static std::vector<Printout> plan(const SalesClosing::Prepared& p, bool receipt);

    // "OPERADOR(A): ANA", or "OPERADOR(A) - GERAL" without a seller.
    static QString operatorLine(const SalesClosing::Prepared& p);
};

} // namespace qv
