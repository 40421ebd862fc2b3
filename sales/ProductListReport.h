#pragma once
#include "platform/report/Report.h"
#include "sales/ShopHeading.h"

namespace qv {

// The products sold (or given as bonus) on the 80 mm roll.
class ProductListReport : public Report {
public:
    ProductListReport(const ShopHeading& shop, const QString& title, const QString& operatorLine,
                      Query& rows);
};

} // namespace qv
