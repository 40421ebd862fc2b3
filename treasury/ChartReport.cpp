/*
 * Prints one line per account with the month's opening balance, credits, debits and closing
 * balance. The constructor lays out the heading and the detail row from one table of columns, and
 * the amount columns rebuild a PlanAccount from the current row, so the figures come from the same
 * arithmetic as the rest of the chart. The rows come from the caller's query, which must supply
 * `codigo`, `descricao`, `saldoant` and the twelve pairs of `cred` and `deb`.
 */
#include "treasury/ChartReport.h"
#include "books/ClosingLayout.h"
#include "books/ShopHeadingLayout.h"
#include "treasury/ChartOfAccounts.h"
#include "treasury/MonthCalendar.h"

namespace qv {

// Fills the code and the amounts, which is what the balances need; `descricao` and `chave` stay
// empty.
PlanAccount ChartReport::accountOf(const ReportContext& ctx) {
    const auto amount = [&ctx](const QString& column) {
        const QVariant v = ctx.value(column);
        return v.isNull() ? 0.0 : v.toDouble();
    };
    PlanAccount a;
    a.codigo = ctx.value(QStringLiteral("codigo")).toString();
    a.saldoant = amount(QStringLiteral("saldoant"));
    for (int m = 1; m <= 12; ++m) {
        a.cred[m - 1] = amount(QStringLiteral("cred%1").arg(m));
        a.deb[m - 1] = amount(QStringLiteral("deb%1").arg(m));
    }
    return a;
}

// `month` must be 1 to 12, as it indexes the list of names directly.
QString ChartReport::title(int month) {
    return QStringLiteral("Demonstrativo Plano de Contas - Mês: ") +
           MonthCalendar::upperNames().at(month - 1);
}

ChartReport::ChartReport(int month, const CompanyHeading& shop, Query& rows)
    : Report(title(month)) {
    setRows(rows);
    page() = PageSetup::a4().margins(10);
    defaultFont() = ReportFont::arial(8);
    const double width = page().contentWidth();
    const DisplayMask money = DisplayMask::money();
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignTop;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;

    auto& head = pageHeader(34);
    ShopHeadingLayout::page(head, shop, title(month), QString(), width);
    head.line({0, 26}, {width, 26});
    head.line({0, 33}, {width, 33});
    auto& row = detail(5);
    struct Column {
        const char* head;
        double x, w;
        std::function<QVariant(const ReportContext&)> value;
        bool amount;
    };
    // The functions capture `month` by value because they are called row by row, after the
    // constructor's parameters are gone. For month 2, with an opening of 100 and January credits
    // of 50 and debits of 20, "Saldo Anterior" is 130; "Saldo Atual" then adds February's credits
    // less its debits.
    const Column columns[] = {
        {"Código", 0, 18, [](const ReportContext& c) { return c.value(QStringLiteral("codigo")); },
         false},
        {"Descrição", 19, 71,
         [](const ReportContext& c) { return c.value(QStringLiteral("descricao")); }, false},
        {"Saldo Anterior", 91, 24.5,
         [month](const ReportContext& c) { return QVariant(accountOf(c).openingOf(month)); }, true},
        {"Entrada R$", 116, 24.5,
         [month](const ReportContext& c) { return QVariant(accountOf(c).cred[month - 1]); }, true},
        {"Saída R$", 141, 24.5,
         [month](const ReportContext& c) { return QVariant(accountOf(c).deb[month - 1]); }, true},
        {"Saldo Atual", 166, width - 166,
         [month](const ReportContext& c) { return QVariant(accountOf(c).balanceAfter(month)); },
         true},
    };
    // Heading and value share one x and one width, so a column moves as a whole. Clipping keeps a
    // long description out of the next column.
    for (const Column& c : columns) {
        const Qt::Alignment a = c.amount ? right : left;
        head.label(QString::fromUtf8(c.head), {c.x, 27.5, c.w, 5}).bold().align(a);
        auto& e = row.expression(c.value, {c.x, 0, c.w, 5}).align(a).clip();
        if (c.amount)
            e.mask(money);
    }
    ClosingLayout::footer(*this, width, QStringLiteral("QUORVIN"));
}

} // namespace qv
