/*
 * Turns the year's monthly sums into a bar chart and places it as a picture under the title on a
 * landscape A4 page.
 */
#include "treasury/YearSalesChartReport.h"

namespace qv {

ChartData YearSalesChartReport::chartData(const YearSales::Result& sales) {
    ChartData d;
    d.kind = ChartData::Kind::Bars;
    d.barLabels = QStringLiteral("@value");
    d.axisMinimum = 1.0; // an empty year still draws its axis
    // All twelve months get a bar entry, zero or not; the default `QColor` is invalid and so names
    // no colour.
    for (int m = 1; m <= 12; ++m)
        d.entries.push_back({YearSales::barLabel(sales.year, m), sales.months[m - 1], QColor()});
    return d;
}

YearSalesChartReport::YearSalesChartReport(const YearSales::Result& sales)
    : Report(QStringLiteral("Gráfico - Vendas por Ano")), chart_(chartData(sales)) {
    page() = PageSetup::a4(PageSetup::Orientation::Landscape).margins(10);
    defaultFont() = ReportFont::arial(10);
    const double width = page().contentWidth();
    auto& band = title(180);
    band.label(sales.title, {0, 0, width, 8})
        .bold()
        .fontSize(14)
        .align(Qt::AlignHCenter | Qt::AlignTop)
        .name(QStringLiteral("qrtituloI"));
    // About 4 pixels per millimetre: sharp enough on paper.
    band.image(Charts::picture(chart_, QSize(int(width * 4), 165 * 4)), {0, 12, width, 165})
        .name(QStringLiteral("QRChart1"));
}

} // namespace qv
