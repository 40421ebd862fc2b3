/*
 * Prepares the page the listings share and returns its header, to which the caller adds the column
 * titles.
 */
#include "treasury/ListingHeadingLayout.h"
#include "books/ClosingLayout.h"
#include "books/ShopHeadingLayout.h"
#include "platform/report/Report.h"

namespace qv {

ReportBand& ListingHeadingLayout::page(Report& report, const CompanyHeading& shop,
                                       const QString& title, bool letter) {
    ClosingLayout::pagePaper(report, letter);
    const double width = report.page().contentWidth();
    auto& head = report.pageHeader(34);
    ShopHeadingLayout::page(head, shop, title, QString(), width);
    // A title 5 high at 27.5 ends at 32.5, between the two rules.
    head.line({0, 26}, {width, 26});
    head.line({0, 33}, {width, 33});
    ClosingLayout::footer(report, width, QStringLiteral("QUORVIN"));
    return head;
}

} // namespace qv
