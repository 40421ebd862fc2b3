#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "treasury/DisbursementMap.h"

namespace qv {

// The disbursement map on letter paper: the bands to fall due and the
// overdue ones, each group with its sub-total, and the grand total, with
// receivables, payables and their difference.
class DisbursementMapReport : public Report {
public:
    DisbursementMapReport(const DisbursementMap::Rows& map, const CompanyHeading& shop);

private:
    TableRows rows_;
};

} // namespace qv
