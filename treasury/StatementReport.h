#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"

namespace qv {

// The account statement as a report: the movements grouped by date, each
// date headed by the balance before the period and closed by its
// sub-totals, then the grand totals. Letter paper, portrait. Without one
// account the balances are left out.
class StatementReport : public Report {
public:
    StatementReport(const QString& title, double opening, bool balance, const CompanyHeading& shop,
                    Query& rows);
};

} // namespace qv
