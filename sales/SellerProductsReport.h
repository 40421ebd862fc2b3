#pragma once
#include "platform/report/Report.h"
#include "sales/ShopHeading.h"

namespace qv {

// The products sold per seller on the 80 mm roll.
class SellerProductsReport : public Report {
public:
    SellerProductsReport(const ShopHeading& shop, const QString& title, const QString& operatorLine,
                         Query& rows);
};

} // namespace qv
