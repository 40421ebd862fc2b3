#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"

namespace qv {

// The products sold (or given as bonus) on the 80 mm roll.
class ProductListReport : public Report {
public:
    ProductListReport(const CompanyHeading& shop, const QString& title, const QString& operatorLine,
                      Query& rows);
};

} // namespace qv
