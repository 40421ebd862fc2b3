/*
 * Lays out a pie of income against expenses as a landscape report. The slices are first turned
 * into chart data, kept in `chart_`, and the constructor then draws that data as a picture under
 * two headings and adds the shared footer.
 */
#include "treasury/ChartPieReport.h"
#include "books/ClosingLayout.h"

namespace qv {

ChartData ChartPieReport::chartData(const PlanPieChart::Pie& pie) {
    ChartData d;
    d.kind = ChartData::Kind::Pie;
    d.percentages = true;
    d.legendValues = true;
    for (const auto& s : pie.slices) {
        // Stays an invalid QColor for a slice of any other tone.
        QColor colour;
        if (s.tone == PlanPieChart::Tone::Income)
            colour = Qt::blue;
        else if (s.tone == PlanPieChart::Tone::Expense)
            colour = Qt::red;
        d.entries.push_back({s.label, s.value, colour});
    }
    return d;
}

ChartPieReport::ChartPieReport(const PlanPieChart::Pie& pie)
    : Report(QStringLiteral("Gráfico - Plano de Contas")), chart_(chartData(pie)) {
    // The page is set before its width is read, because the labels and the picture take that
    // width.
    page() = PageSetup::a4(PageSetup::Orientation::Landscape).margins(10);
    defaultFont() = ReportFont::arial(10);
    const double width = page().contentWidth();
    // The picture starts at 17 and is 150 high, so it ends at 167, inside the band's 170.
    auto& band = title(170);
    band.label(pie.title, {0, 0, width, 8})
        .bold()
        .fontSize(14)
        .align(Qt::AlignHCenter | Qt::AlignTop)
        .name(QStringLiteral("qrtitulo"));
    band.label(pie.qrperc, {0, 9, width, 6})
        .bold()
        .align(Qt::AlignHCenter | Qt::AlignTop)
        .name(QStringLiteral("qrperc"));
    // About 4 pixels per millimetre: sharp enough on paper.
    band.image(Charts::picture(chart_, QSize(int(width * 4), 150 * 4)), {0, 17, width, 150});
    ClosingLayout::footer(*this, width, QStringLiteral("QUORVIN"));
}

} // namespace qv
