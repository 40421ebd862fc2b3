#pragma once
#include "platform/report/Report.h"
#include "sales/ShopHeading.h"

namespace qv {

// The sales of a period grouped by payment kind, on letter paper or on the
// 80 mm roll (`receipt`).
class SalesListReport : public Report {
public:
    SalesListReport(bool receipt, const ShopHeading& shop, const QString& title,
                    const QString& operatorLine, Query& rows);
};

} // namespace qv
