/*
 * Prints the cash book of a period, with the balance before it, a line per movement, the totals
 * and a box for the drawer count. The registered command reads the dates and title from its
 * arguments and calls RelatorioCaixa, which first has CashBalance store the running balances, then
 * opens the rows and previews the report. The constructor only lays out the page; its column
 * tables decide where headings, fields and totals stand, and the balances it prints come from the
 * rows as stored.
 */
#include "books/CashReport.h"
#include "books/CashBalance.h"
#include "books/CashReportTitle.h"
#include "books/ClosingLayout.h"
#include "books/ShopHeadingLayout.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/ConversionError.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/WindowRegistry.h"

#include <QWidget>
#include <span>

namespace qv {
namespace {

// A missing argument reads as empty text and is refused like a malformed date; so is a day that
// does not exist, such as 31/02/2024.
QDate periodDate(const QVariantMap& arguments, QLatin1StringView key) {
    const QString text = arguments.value(key).toString();
    const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw ConversionError::notADate(text);
    return d;
}

// The variable exists for its initialiser, which registers the command when the program's static
// objects are set up, with no call from elsewhere.
[[maybe_unused]] const bool registered = WindowRegistry::registerCommand(
    CashReport::commandName(), [](QWidget* parent, const QVariantMap& arguments) {
        // The dates are converted inside the attempt, so a conversion error is raised there and
        // not straight into the caller of the command.
        dialogs::attempt([&] {
            const QDate start = periodDate(arguments, CashReport::kStart);
            const QDate end = periodDate(arguments, CashReport::kEnd);
            QString title = arguments.value(CashReport::kTitle).toString();
            if (title.isEmpty())
                title = CashReportTitle(start.toString(QStringLiteral("dd/MM/yyyy")),
                                        end.toString(QStringLiteral("dd/MM/yyyy")));
            // The query is declared out here so that it outlives the report built on it inside
            // RelatorioCaixa.
            Query rows(dm->ZConnection1, QStringLiteral("Query1"));
            CashReport::RelatorioCaixa(*dm, rows, title, start, end, parent);
        });
    });

} // namespace

QString CashReport::previousBalanceLine(double balance) {
    return QStringLiteral("Saldo Anterior R$. . . . . . . . . . : ") + FormatMoney(balance);
}

void CashReport::RelatorioCaixa(Tdm& dm, Query& rows, const QString& title, const QDate& start,
                                const QDate& end, QWidget* parent) {
    // This must run before the rows are opened: they read saldoconta from the table, and opened
    // earlier they would hold the balances of a previous run.
    const double opening = CashBalance(dm.ZConnection1).AtualizarSaldoCaixa(start, end);
    const CompanyHeading shop = ShopParameters::heading(dm.ZConnection1);
    CashBalance::openPeriod(rows, start, end);
    CashReport report(title, opening, shop, rows);
    reports::preview(ReportDocument(report), parent);
}

CashReport::CashReport(const QString& title, double previousBalance, const CompanyHeading& shop,
                       Query& rows, Columns shown)
    : Report(title) {
    setRows(rows);
    page() = PageSetup::letter().margins(10);
    defaultFont() = ReportFont::arial(8);
    const double width = page().contentWidth();
    const DisplayMask money = DisplayMask::money();

    // The statement of an account has a long title: the balance before the
    // period goes on a line of its own under it.
    const double below = shown.account ? 5 : 0;
    auto& head = pageHeader(40 + below);
    const QString opening = shown.balance ? previousBalanceLine(previousBalance) : QString();
    ReportElement* openingLine = nullptr;
    if (shown.account) {
        // The heading gets an empty opening text here, as the label below prints it instead,
        // ending at the right edge.
        ShopHeadingLayout::page(head, shop, title, QString(), width);
        openingLine = &head.label(opening, {width - 90, 24, 90, 5}).bold();
        openingLine->align(Qt::AlignRight | Qt::AlignTop);
    } else {
        openingLine = &ShopHeadingLayout::page(head, shop, title, opening, width);
    }
    // Both layouts give the element the same name, so it can be found whichever was used.
    openingLine->name(QStringLiteral("saldoanterior"));
    head.line({0, 27 + below}, {width, 27 + below});
    // Positions are measured from the left edge of the content; amount selects right alignment and
    // the money mask.
    struct Column {
        const char* head;
        const char* field;
        double x, w;
        bool amount;
    };
    const Column till[] = {
        {"Data", "data", 0, 18, false},       {"Historico", "historico", 19, 80, false},
        {"Documento", "doc", 100, 25, false}, {"Entrada", "credito", 126, 22, true},
        {"Saída", "debito", 149, 22, true},   {"Saldo", "saldoconta", width - 25, 25, true}};
    // The account column takes its room from the others, so the positions differ from the till's
    // throughout. In both tables the last column is computed from the page width and ends at the
    // right edge.
    const Column accounts[] = {{"Data", "data", 0, 18, false},
                               {"Conta", "conta", 19.3, 13, false},
                               {"Historico", "historico", 32.8, 78, false},
                               {"Documento", "doc", 112.2, 19, false},
                               {"Entrada", "credito", 131.8, 20, true},
                               {"Saída", "debito", 152.7, 19, true},
                               {"Saldo", "saldoconta", 172.0, width - 172.0, true}};
    const std::span<const Column> columns =
        shown.account ? std::span<const Column>(accounts) : std::span<const Column>(till);
    auto& row = detail(5);
    // Set in the loop and dereferenced for the totals further down, so each column table must keep
    // a credito and a debito entry.
    const Column* credit = nullptr;
    const Column* debit = nullptr;
    for (const Column& c : columns) {
        const QLatin1String field(c.field);
        // Skipping the balance column leaves its space blank; the other columns do not move.
        if (field == QLatin1String("saldoconta") && !shown.balance)
            continue;
        if (field == QLatin1String("credito"))
            credit = &c;
        if (field == QLatin1String("debito"))
            debit = &c;
        const Qt::Alignment a =
            c.amount ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop;
        // The headings hold accented letters and are read as UTF-8; the field names are plain
        // ASCII, for which Latin-1 is enough.
        head.label(QString::fromUtf8(c.head), {c.x, 29 + below, c.w, 5}).bold().align(a);
        auto& e = row.field(QString::fromLatin1(c.field), {c.x, 0, c.w, 5}).align(a).clip();
        if (c.amount)
            e.mask(money);
        else if (field == QLatin1String("data"))
            e.mask(DisplayMask::date());
    }
    head.line({0, 35 + below}, {width, 35 + below});

    auto& total = summary(70);
    total.line({0, 0.5}, {width, 0.5});
    total.label(QStringLiteral("Total Geral"), {19, 1, 60, 5}).bold();
    // The sums take position and width from the columns picked up in the loop, so they stay under
    // their amounts in either layout.
    total.sum(QStringLiteral("credito"), {credit->x, 1, credit->w, 5})
        .mask(money)
        .bold()
        .align(Qt::AlignRight | Qt::AlignTop)
        .name(QStringLiteral("totalentrada"));
    total.sum(QStringLiteral("debito"), {debit->x, 1, debit->w, 5})
        .mask(money)
        .bold()
        .align(Qt::AlignRight | Qt::AlignTop)
        .name(QStringLiteral("totalsaida"));
    // The drawer counted by hand: one ruled row per line, two columns.
    const double boxX = 40, boxW = 110, rowH = 7, top = 12;
    total.box({boxX, top, boxW, rowH});
    total.label(QStringLiteral("DETALHES DO SALDO"), {boxX, top + 1, boxW, 5})
        .bold()
        .align(Qt::AlignHCenter | Qt::AlignTop);
    const char* lines[] = {"DINHEIRO", "CHEQUES", "", "", "", ""};
    // The ruled rows start under the title box, at 12 + 7 = 19; six rows of 7 end at 61, within
    // the summary's height of 70. More lines need a taller summary.
    double y = top + rowH;
    for (const char* l : lines) {
        total.box({boxX, y, boxW / 2, rowH});
        total.box({boxX + boxW / 2, y, boxW / 2, rowH});
        if (*l)
            total.label(QString::fromLatin1(l), {boxX + 2, y + 1, boxW / 2 - 4, 5});
        y += rowH;
    }

    ClosingLayout::footer(*this, width, QStringLiteral("QUORVIN"));
}

} // namespace qv
