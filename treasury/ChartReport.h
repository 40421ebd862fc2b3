#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"

namespace qv {

class Query;
struct PlanAccount;

// The chart of accounts of one month as last processed: every account with
// its balance before the month, the month's credits and debits and its
// balance after the month.
class ChartReport : public Report {
public:
    ChartReport(int month, const CompanyHeading& shop, Query& rows);

    // The account of the row the report stands on.
    static PlanAccount accountOf(const ReportContext& ctx);
    // "Demonstrativo Plano de Contas - Mês: MARÇO".
    static QString title(int month);
};

} // namespace qv
