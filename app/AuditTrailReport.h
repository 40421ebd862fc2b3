#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"

namespace qv {

// The audit trail of a period as browsed, grouped by operator and date,
// with the legend of the operation letters at the foot of every page.
class AuditTrailReport : public Report {
public:
    static const QString Legend;

    AuditTrailReport(const CompanyHeading& shop, const QString& title, Query& rows);
};

} // namespace qv
