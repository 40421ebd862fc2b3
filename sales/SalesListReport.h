#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"

namespace qv {

// The sales of a period grouped by payment kind, on letter paper or on the
// 80 mm roll (`receipt`).
class SalesListReport : public Report {
public:
    SalesListReport(bool receipt, const CompanyHeading& shop, const QString& title,
                    const QString& operatorLine, Query& rows);
};

} // namespace qv
