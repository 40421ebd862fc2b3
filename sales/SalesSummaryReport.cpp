/*
 * Lays out sales totals per payment kind, one row for each record of the query, with a grand total
 * at the end. The constructor splits after the shared setup: the roll branch draws its bands and
 * returns, and the rest is the page version. Both read the fields descricao, Bruto, Desconto and
 * Total, so a change to the query's columns has to be made in both. The net caption, Liquido,
 * stands over the field Total.
 */
#include "sales/SalesSummaryReport.h"
#include "books/ClosingLayout.h"
#include "books/RollLayout.h"
#include "books/ShopHeadingLayout.h"

namespace qv {

SalesSummaryReport::SalesSummaryReport(bool receipt, const CompanyHeading& shop,
                                       const QString& title, const QString& op, Query& rows)
    : Report(title) {
    setRows(rows);
    const DisplayMask money = DisplayMask::money();
    const Qt::Alignment num = Qt::AlignRight | Qt::AlignTop;
    if (receipt) {
        RollLayout::paper(*this);
        const double w = page().contentWidth();
        const double top = ShopHeadingLayout::rollHeight(shop);
        // The heading's height depends on the shop, so the captions start at top rather than at a
        // fixed place. They are 5 high in the 6 added here.
        auto& head = pageHeader(top + 6);
        ShopHeadingLayout::roll(head, shop, title, op, w);
        head.label(QStringLiteral("Forma de Pagamento"), {0, top, 28, 5}).bold();
        head.label(QStringLiteral("Bruto"), {28, top, 15, 5}).bold().align(num);
        head.label(QStringLiteral("Desconto"), {43, top, 15, 5}).bold().align(num);
        head.label(QStringLiteral("Liquido"), {58, top, 15, 5}).bold().align(num);
        auto& row = detail(4);
        // Four columns of 28, 15, 15 and 15 fill 73 across with no gap between them, so a long
        // kind name is clipped at 28 before it runs into the gross amount.
        row.field(QStringLiteral("descricao"), {0, 0, 28, 4}).clip();
        row.field(QStringLiteral("Bruto"), {28, 0, 15, 4}).mask(money).align(num);
        row.field(QStringLiteral("Desconto"), {43, 0, 15, 4}).mask(money).align(num);
        row.field(QStringLiteral("Total"), {58, 0, 15, 4}).mask(money).align(num).bold();
        auto& total = summary(6);
        total.line({0, 0.5}, {w, 0.5});
        total.label(QStringLiteral("Total R$"), {0, 1, 20, 4}).bold();
        total.label(QStringLiteral(":"), {22, 1, 3, 4}).bold();
        total.sum(QStringLiteral("Bruto"), {28, 1, 15, 4}).mask(money).align(num);
        total.sum(QStringLiteral("Desconto"), {43, 1, 15, 4}).mask(money).align(num);
        total.sum(QStringLiteral("Total"), {58, 1, 15, 4}).mask(money).align(num).bold();
        // Leaves before pagePaper, which would set the page layout over the roll's.
        return;
    }
    ClosingLayout::pagePaper(*this, false);
    const double w = page().contentWidth();
    auto& head = pageHeader(32);
    ShopHeadingLayout::page(head, shop, title, op, w);
    head.line({0, 25}, {w, 25});
    // The net column hangs from the right edge (w - 30) while the others have fixed places; the
    // heading, row and sum of a column must keep the same x and width.
    head.label(QStringLiteral("Forma de Pagamento"), {0, 26, 80, 5}).bold();
    head.label(QStringLiteral("Bruto"), {90, 26, 30, 5}).bold().align(num);
    head.label(QStringLiteral("Desconto"), {125, 26, 30, 5}).bold().align(num);
    head.label(QStringLiteral("Liquido"), {w - 30, 26, 30, 5}).bold().align(num);
    head.line({0, 31.5}, {w, 31.5});
    auto& row = detail(5);
    row.field(QStringLiteral("descricao"), {0, 0, 80, 5});
    row.field(QStringLiteral("Bruto"), {90, 0, 30, 5}).mask(money).align(num);
    row.field(QStringLiteral("Desconto"), {125, 0, 30, 5}).mask(money).align(num);
    row.field(QStringLiteral("Total"), {w - 30, 0, 30, 5}).mask(money).align(num);

    // The totals end at 1 + 5 = 6; the rest of the 120 is room for the form that cashCountForm
    // puts in this same band.
    auto& total = summary(120);
    total.line({0, 0.5}, {w, 0.5});
    total.label(QStringLiteral("Total Geral"), {0, 1, 60, 5}).bold();
    total.sum(QStringLiteral("Bruto"), {90, 1, 30, 5}).mask(money).align(num).bold();
    total.sum(QStringLiteral("Desconto"), {125, 1, 30, 5}).mask(money).align(num).bold();
    total.sum(QStringLiteral("Total"), {w - 30, 1, 30, 5}).mask(money).align(num).bold();
    ClosingLayout::cashCountForm(total, 12);
    ClosingLayout::footer(*this, w, QStringLiteral("Quorvin"));
}

} // namespace qv
