#pragma once
#include "platform/report/Report.h"
#include "sales/ShopHeading.h"

namespace qv {

// The audit trail of a period as browsed, grouped by operator and date,
// with the legend of the operation letters at the foot of every page.
class AuditTrailReport : public Report {
public:
    static const QString Legend;

    AuditTrailReport(const ShopHeading& shop, const QString& title, Query& rows);
};

} // namespace qv
