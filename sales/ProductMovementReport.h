#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"

namespace qv {

// The product movements of the period on letter paper.
class ProductMovementReport : public Report {
public:
    ProductMovementReport(const CompanyHeading& shop, const QString& title,
                          const QString& operatorLine, Query& rows);
};

} // namespace qv
