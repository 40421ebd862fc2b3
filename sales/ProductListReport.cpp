/*
 * Lays out a roll report of products with quantity and value, closed by the sum of the values. The
 * constructor does all the work: it hands over the rows, sets the paper, then describes the page
 * header, the detail band repeated for a row and the summary.
 */
#include "sales/ProductListReport.h"
#include "books/RollLayout.h"
#include "books/ShopHeadingLayout.h"

namespace qv {

ProductListReport::ProductListReport(const CompanyHeading& shop, const QString& title,
                                     const QString& op, Query& rows)
    : Report(title) {
    setRows(rows);
    RollLayout::paper(*this);
    const double w = page().contentWidth();
    const DisplayMask money = DisplayMask::money();
    const DisplayMask qty = DisplayMask::number(QStringLiteral("#,##0.##"));
    const Qt::Alignment num = Qt::AlignRight | Qt::AlignTop;
    // The shop heading varies in height with the shop's data, so the column titles start where it
    // ends and the band is made 6 taller to hold them.
    const double top = ShopHeadingLayout::rollHeight(shop);
    auto& head = pageHeader(top + 6);
    ShopHeadingLayout::roll(head, shop, title, op, w);
    head.label(QStringLiteral("Produto"), {0, top, 45, 5}).bold();
    head.label(QStringLiteral("QTD"), {45, top, 10, 5}).bold().align(num);
    head.label(QStringLiteral("Total"), {56, top, 17, 5}).bold().align(num);
    auto& row = detail(4);
    // A long product name goes on below rather than being cut.
    row.memoField(QStringLiteral("nome"), {0, 0, 44, 4});
    row.field(QStringLiteral("qtd"), {45, 0, 10, 4}).mask(qty).align(num);
    // Position and width match the "Total" title above and the sum below; moving one means moving
    // the three.
    row.field(QStringLiteral("VlrTotal"), {56, 0, 17, 4}).mask(money).align(num);
    auto& total = summary(6);
    total.line({0, 0.5}, {w, 0.5});
    total.label(QStringLiteral("Total R$"), {0, 1, 20, 4}).bold();
    total.label(QStringLiteral(":"), {22, 1, 3, 4}).bold();
    total.sum(QStringLiteral("VlrTotal"), {56, 1, 17, 4}).mask(money).align(num).bold();
}

} // namespace qv
