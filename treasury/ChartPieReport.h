#pragma once
#include "platform/report/Charts.h"
#include "platform/report/Report.h"
#include "treasury/PlanPieChart.h"

namespace qv {

// The month's income against expenses of the chart: the title, the total
// of income (synthetic) and the pie, all in the title band.
class ChartPieReport : public Report {
public:
    explicit ChartPieReport(const PlanPieChart::Pie& pie);

    // The series handed to the chart.
    static ChartData chartData(const PlanPieChart::Pie& pie);
    const ChartData& chart() const { return chart_; }

private:
    ChartData chart_;
};

} // namespace qv
