/*
 * Lays out the account statement in its constructor: page heading, a band for each date, the
 * movement lines, sub-totals and grand totals. One table of columns drives the heading, the lines
 * and both totals, so a change of position or width there moves all of them together. The balance
 * flag decides whether the opening and the balance column appear.
 */
#include "treasury/StatementReport.h"
#include "books/ClosingLayout.h"
#include "books/ShopHeadingLayout.h"

namespace qv {

StatementReport::StatementReport(const QString& title, double opening, bool balance,
                                 const CompanyHeading& shop, Query& rows)
    : Report(title) {
    setRows(rows);
    page() = PageSetup::letter().margins(10);
    defaultFont() = ReportFont::arial(8);
    const double width = page().contentWidth();
    const DisplayMask money = DisplayMask::money();
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignTop;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;

    auto& head = pageHeader(36);
    ShopHeadingLayout::page(head, shop, title, QString(), width);
    head.line({0, 26}, {width, 26});
    head.line({0, 33}, {width, 33});

    auto& group = groupHeader(6, QStringLiteral("data"));
    group.label(QStringLiteral("Data:"), {0, 1, 10, 5}).bold();
    group.field(QStringLiteral("data"), {10, 1, 25, 5}).mask(DisplayMask::date()).bold();
    // The opening is captured by value because the expression can run after the constructor has
    // returned. It is one fixed figure, the same in the band of each date.
    if (balance)
        group
            .expression([opening](const ReportContext&) { return QVariant(opening); },
                        {width - 25, 1, 25, 5})
            .mask(money)
            .align(right)
            .bold()
            .name(QStringLiteral("saldoanterior"));

    // These bands must exist before the loop over the columns, which adds its fields to them.
    auto& row = detail(5);
    auto& sub = groupFooter(group, 6);
    auto& total = summary(7);
    sub.label(QStringLiteral("Sub-Total"), {32.8, 0.5, 40, 5}).bold();
    total.line({0, 0.5}, {width, 0.5});
    total.label(QStringLiteral("Total Geral"), {32.8, 1, 40, 5}).bold();
    struct Column {
        const char* head;
        const char* field;
        double x, w;
        bool amount;
    };
    // The last column takes what remains of the width to the right of 172, so it ends at the
    // margin.
    const Column columns[] = {{"Conta", "conta", 0, 18, false},
                              {"Historico", "historico", 19.3, 92, false},
                              {"Documento", "doc", 112.2, 19, false},
                              {"Entrada", "credito", 131.8, 20, true},
                              {"Saída", "debito", 152.7, 19, true},
                              {"Saldo", "saldoconta", 172.0, width - 172.0, true}};
    for (const Column& c : columns) {
        const QString field = QString::fromLatin1(c.field);
        if (field == QLatin1String("saldoconta") && !balance)
            continue;
        const Qt::Alignment a = c.amount ? right : left;
        head.label(QString::fromUtf8(c.head), {c.x, 27.5, c.w, 5}).bold().align(a);
        auto& e = row.field(field, {c.x, 0, c.w, 5}).align(a).clip();
        if (!c.amount)
            continue;
        e.mask(money);
        // A balance is a standing and not a movement, so adding it up would mean nothing; it gets
        // the money mask but no totals.
        if (field == QLatin1String("saldoconta"))
            continue;
        sub.sum(field, {c.x, 0.5, c.w, 5}).mask(money).align(a).bold();
        total.sum(field, {c.x, 1, c.w, 5})
            .mask(money)
            .align(a)
            .bold()
            .name(QStringLiteral("total") + field);
    }
    ClosingLayout::footer(*this, width, QStringLiteral("QUORVIN"));
}

} // namespace qv
