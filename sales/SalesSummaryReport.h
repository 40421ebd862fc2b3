#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"

namespace qv {

// Sales totals per payment kind, on A4 with a form for counting the till by
// hand, or on the 80 mm roll (`receipt`).
class SalesSummaryReport : public Report {
public:
    SalesSummaryReport(bool receipt, const CompanyHeading& shop, const QString& title,
                       const QString& operatorLine, Query& rows);
};

} // namespace qv
