#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"

namespace qv {

class Query;

// The month's movements by plan account: each account's key and opening
// balance, its movements with the running balance, its sub-total, and the
// grand total.
class TrialBalanceReport : public Report {
public:
    TrialBalanceReport(const QString& title, int month, const CompanyHeading& shop, Query& rows);
};

} // namespace qv
