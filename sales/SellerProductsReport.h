#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"

namespace qv {

// The products sold per seller on the 80 mm roll.
class SellerProductsReport : public Report {
public:
    SellerProductsReport(const CompanyHeading& shop, const QString& title,
                         const QString& operatorLine, Query& rows);
};

} // namespace qv
