/*
 * Lays out the products sold by each seller on roll paper, grouped on apelido with a subtotal per
 * seller and a grand total. The paper is set first because the content width, and from it the
 * rules and the group heading, are taken from the page. Only the value is summed; quantities are
 * shown per product and have no total.
 */
#include "sales/SellerProductsReport.h"
#include "books/ClosingLayout.h"
#include "books/RollLayout.h"
#include "books/ShopHeadingLayout.h"

namespace qv {

SellerProductsReport::SellerProductsReport(const CompanyHeading& shop, const QString& title,
                                           const QString& op, Query& rows)
    : Report(title) {
    setRows(rows);
    RollLayout::paper(*this);
    const double w = page().contentWidth();
    const DisplayMask money = DisplayMask::money();
    // The decimals are optional: a whole quantity shows no padding zeros.
    const DisplayMask qty = DisplayMask::number(QStringLiteral("#,##0.##"));
    const Qt::Alignment num = Qt::AlignRight | Qt::AlignTop;
    const double top = ShopHeadingLayout::rollHeight(shop);
    auto& head = pageHeader(top + 6);
    ShopHeadingLayout::roll(head, shop, title, op, w);
    head.label(QStringLiteral("Produto"), {0, top, 45, 5}).bold();
    head.label(QStringLiteral("QTD"), {45, top, 10, 5}).bold().align(num);
    head.label(QStringLiteral("Total"), {56, top, 17, 5}).bold().align(num);
    auto& group = groupHeader(5, QStringLiteral("apelido"));
    group
        .expression(
            [](const ReportContext& c) {
                return QVariant(QStringLiteral("Vendedor(a): ") +
                                c.value(QStringLiteral("apelido")).toString());
            },
            {0, 0.5, w, 4})
        .bold();
    // The name is 44 wide and the quantity starts at 45. The quantity ends at 55 and the value
    // runs from 56 to 73, the same place its two sums take below.
    auto& row = detail(4);
    // A long product name goes on below rather than being cut.
    row.memoField(QStringLiteral("nome"), {0, 0, 44, 4});
    row.field(QStringLiteral("qtd"), {45, 0, 10, 4}).mask(qty).align(num);
    row.field(QStringLiteral("vlrtotal"), {56, 0, 17, 4}).mask(money).align(num);
    auto& sub = groupFooter(group, 5);
    sub.label(QStringLiteral("Sub-Total"), {0, 0.5, 40, 4}).bold();
    sub.sum(QStringLiteral("vlrtotal"), {56, 0.5, 17, 4}).mask(money).align(num).bold();
    auto& total = summary(6);
    total.line({0, 0.5}, {w, 0.5});
    total.label(QStringLiteral("Total Geral"), {0, 1, 40, 4}).bold();
    total.sum(QStringLiteral("vlrtotal"), {56, 1, 17, 4}).mask(money).align(num).bold();
    ClosingLayout::footer(*this, w, QStringLiteral("Quorvin"), true);
}

} // namespace qv
