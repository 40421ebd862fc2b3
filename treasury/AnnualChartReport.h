#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"

namespace qv {

class Query;

// Every account of the chart with the net result (credits less debits) of
// each month of the year.
class AnnualChartReport : public Report {
public:
    AnnualChartReport(const QString& title, const CompanyHeading& shop, Query& rows);
};

} // namespace qv
