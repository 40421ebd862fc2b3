#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "treasury/BillingMap.h"

namespace qv {

// The month's billing map on letter paper: one line per day with cash,
// term, running total and the day's total, and the month's totals.
class BillingMapReport : public Report {
public:
    BillingMapReport(const BillingMap::Result& map, const CompanyHeading& shop);

private:
    TableRows rows_;
};

} // namespace qv
