/*
 * Prints the yearly chart of accounts on a landscape page, one line per row of the query, with
 * twelve equal month columns after the account's name. The page is set up before its width is
 * read, because orientation and margins decide how wide the months can be.
 */
#include "treasury/AnnualChartReport.h"
#include "books/ClosingLayout.h"
#include "books/ShopHeadingLayout.h"
#include "treasury/MonthCalendar.h"

namespace qv {

AnnualChartReport::AnnualChartReport(const QString& title, const CompanyHeading& shop, Query& rows)
    : Report(title) {
    setRows(rows);
    page() = PageSetup::a4(PageSetup::Orientation::Landscape).margins(10);
    defaultFont() = ReportFont::arial(7);
    const double width = page().contentWidth();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;

    auto& head = pageHeader(34);
    ShopHeadingLayout::page(head, shop, title, QString(), width);
    head.line({0, 26}, {width, 26});
    head.line({0, 33}, {width, 33});
    head.label(QStringLiteral("Descrição"), {0, 27.5, 60, 5}).bold();
    auto& row = detail(4.5);
    row.field(QStringLiteral("chave"), {0, 0, 62, 4.5}).clip();
    const double x0 = 63, w = (width - x0) / 12;
    for (int m = 1; m <= 12; ++m) {
        const double x = x0 + (m - 1) * w;
        head.label(MonthCalendar::names().at(m - 1), {x, 27.5, w, 5}).bold().align(right);
        // The month is captured by value because the expression is evaluated for rows printed
        // after the loop has ended. With cred1 at 500 and deb1 at 120 the first month shows 380; a
        // null counts as 0.
        row.expression(
               [m](const ReportContext& c) {
                   return QVariant(c.value(QStringLiteral("cred%1").arg(m)).toDouble() -
                                   c.value(QStringLiteral("deb%1").arg(m)).toDouble());
               },
               {x, 0, w, 4.5})
            .mask(DisplayMask::money())
            .align(right)
            .clip();
    }
    ClosingLayout::footer(*this, width, QStringLiteral("QUORVIN"));
}

} // namespace qv
