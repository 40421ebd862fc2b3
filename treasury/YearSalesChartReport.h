#pragma once
#include "platform/report/Charts.h"
#include "platform/report/Report.h"
#include "treasury/YearSales.h"

namespace qv {

// The year's closed sales as twelve bars on A4 landscape, under the
// centred title.
class YearSalesChartReport : public Report {
public:
    explicit YearSalesChartReport(const YearSales::Result& sales);

    // The series handed to the chart: one bar per month, "MM/YYYY", each in
    // its own colour, the value over it.
    static ChartData chartData(const YearSales::Result& sales);
    const ChartData& chart() const { return chart_; }

private:
    ChartData chart_;
};

} // namespace qv
