#pragma once
#include "platform/report/Report.h"
#include "sales/ShopHeading.h"

namespace qv {

// The product movements of the period on letter paper.
class ProductMovementReport : public Report {
public:
    ProductMovementReport(const ShopHeading& shop, const QString& title,
                          const QString& operatorLine, Query& rows);
};

} // namespace qv
