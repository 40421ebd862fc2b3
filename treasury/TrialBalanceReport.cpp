/*
 * Lays out the trial balance on A4 over a query that is already open, grouped by plan code. It
 * depends on `TrialBalance::prepare` having run first: the running balance is printed as stored,
 * and the rows are expected in plan code order so that each account forms one group. A single
 * column table drives the headings, the detail fields and the sums, which keeps them aligned.
 */
#include "treasury/TrialBalanceReport.h"
#include "books/ClosingLayout.h"
#include "books/ShopHeadingLayout.h"
#include "treasury/ChartOfAccounts.h"
#include "treasury/ChartReport.h"

namespace qv {

TrialBalanceReport::TrialBalanceReport(const QString& title, int month, const CompanyHeading& shop,
                                       Query& rows)
    : Report(title) {
    setRows(rows);
    page() = PageSetup::a4().margins(10);
    defaultFont() = ReportFont::arial(8);
    const double width = page().contentWidth();
    const DisplayMask money = DisplayMask::money();
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignTop;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;

    auto& head = pageHeader(34);
    ShopHeadingLayout::page(head, shop, title, QString(), width);
    head.line({0, 26}, {width, 26});
    head.line({0, 33}, {width, 33});

    auto& group = groupHeader(6, QStringLiteral("planoconta"));
    group.field(QStringLiteral("chave"), {0, 1, 120, 5}).bold().clip();
    // The account's balance before the month, from its own columns.
    group
        .expression(
            [month](const ReportContext& c) {
                return QVariant(ChartReport::accountOf(c).openingOf(month));
            },
            {width - 25, 1, 25, 5})
        .mask(money)
        .align(right)
        .bold()
        .name(QStringLiteral("qrsaldoant"));

    // All three bands are created before the loop because each amount column may add to every one
    // of them.
    auto& row = detail(5);
    auto& sub = groupFooter(group, 6);
    auto& total = summary(7);
    sub.label(QStringLiteral("Sub-Total"), {60, 0.5, 40, 5}).bold();
    total.line({0, 0.5}, {width, 0.5});
    total.label(QStringLiteral("Total Geral"), {60, 1, 40, 5}).bold();
    struct Column {
        const char* head;
        const char* field;
        double x, w;
        bool amount;
    };
    // Neighbouring columns are 1 apart, and the last takes what remains: with a content width of
    // 190 it gets 23, like the credit and debit.
    const Column columns[] = {{"Data", "data", 0, 17, false},
                              {"Historico", "historico", 18, 68, false},
                              {"Documento", "doc", 87, 20, false},
                              {"C / C", "conta", 108, 10, false},
                              {"Entrada", "credito", 119, 23, true},
                              {"Saída", "debito", 143, 23, true},
                              {"Saldo", "saldoplanoconta", 167, width - 167, true}};
    for (const Column& c : columns) {
        const QString field = QString::fromLatin1(c.field);
        const Qt::Alignment a = c.amount ? right : left;
        head.label(QString::fromUtf8(c.head), {c.x, 27.5, c.w, 5}).bold().align(a);
        auto& e = row.field(field, {c.x, 0, c.w, 5}).align(a).clip();
        if (field == QLatin1String("data"))
            e.mask(DisplayMask::date());
        if (!c.amount)
            continue;
        e.mask(money);
        // The running balance is masked but not summed, since it is already cumulative: balances
        // of 150.00 and 120.00 would add up to a meaningless 270.00.
        if (field == QLatin1String("saldoplanoconta"))
            continue;
        sub.sum(field, {c.x, 0.5, c.w, 5}).mask(money).align(a).bold();
        total.sum(field, {c.x, 1, c.w, 5}).mask(money).align(a).bold();
    }
    ClosingLayout::footer(*this, width, QStringLiteral("QUORVIN"));
}

} // namespace qv
