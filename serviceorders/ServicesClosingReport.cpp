/*
 * Lays out the closing's printouts and shows them one after another on a single shared query.
 * printAll() opens each printout's SQL in turn and builds a report over the open rows; the
 * constructor picks a layout by listing kind, and the layout places bands whose fields are read by
 * column name. Those names must therefore match the columns selected in ServicesClosing::plan().
 * Horizontal positions are derived from the content width, with amounts set against the right
 * edge.
 */
#include "serviceorders/ServicesClosingReport.h"
#include "books/ClosingLayout.h"
#include "books/RollLayout.h"
#include "books/ShopHeadingLayout.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/report/ReportOutput.h"

namespace qv {
namespace {

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignTop;

} // namespace

void ServicesClosingReport::printAll(Tdm& dm,
                                     const std::vector<ServicesClosing::Printout>& printouts,
                                     Query& rows, const Show& show) {
    // Read once and shared by the reports, so every printout of one run carries the same heading.
    const CompanyHeading shop = ShopParameters::heading(dm.ZConnection1);
    std::vector<Tdm::Listing> listings;
    // Built in the order of `printouts`, which is what lets the callback below use its index for
    // both lists.
    for (const ServicesClosing::Printout& printout : printouts)
        listings.push_back({printout.sql, printout.params});
    // The report reads from `rows`, which the next listing reuses, so it has to be built and shown
    // inside the callback while its own query is open.
    Tdm::openInTurn(rows, listings, [&](std::size_t i) {
        ServicesClosingReport report(printouts[i], shop, rows);
        show(ReportDocument(report));
    });
}

ServicesClosingReport::ServicesClosingReport(const ServicesClosing::Printout& pr,
                                             const CompanyHeading& shop, Query& rows)
    : Report(pr.title) {
    // The rows are attached before the layout is chosen; the layouts themselves only name columns
    // and never see the query.
    setRows(rows);
    using Listing = ServicesClosing::Listing;
    switch (pr.listing) {
    // Summary and the two order lists honour the receipt flag. Items ignores it, as itemsLayout()
    // knows only the roll.
    case Listing::Summary:
        summaryLayout(pr.receipt, shop, pr.operatorLine);
        break;
    case Listing::Received:
    case Listing::Cancelled:
        ordersLayout(pr.receipt, shop, pr.operatorLine);
        break;
    case Listing::Items:
        itemsLayout(shop, pr.operatorLine);
        break;
    }
}

void ServicesClosingReport::summaryLayout(bool receipt, const CompanyHeading& shop,
                                          const QString& op) {
    const DisplayMask money = DisplayMask::money();
    if (receipt) {
        // The paper is set before the content width is read, since the column positions below
        // depend on it.
        RollLayout::paper(*this);
        const double w = page().contentWidth();
        const double top = ShopHeadingLayout::rollHeight(shop);
        // The heading's height varies with the shop's data, so the column titles start where it
        // ends. The extra 6 holds their height of 5 and leaves 1 before the first row.
        auto& head = pageHeader(top + 6);
        ShopHeadingLayout::roll(head, shop, caption(), op, w);
        head.label(QStringLiteral("Forma de Pagamento"), {0, top, 45, 5}).bold();
        head.label(QStringLiteral("Total"), {w - 25, top, 25, 5}).bold().align(kRight);
        auto& row = detail(4);
        // Clipped so that a long description cannot run into the amount. With a content width of
        // 72, for example, the amount starts at 47, just after the description ends at 45.
        row.field(QStringLiteral("descricao"), {0, 0, 45, 4}).clip();
        row.field(QStringLiteral("Total"), {w - 25, 0, 25, 4}).mask(money).align(kRight).bold();
        auto& total = summary(6);
        total.line({0, 0.5}, {w, 0.5});
        total.label(QStringLiteral("Total R$"), {0, 1, 20, 4}).bold();
        total.label(QStringLiteral(":"), {22, 1, 3, 4}).bold();
        total.sum(QStringLiteral("Total"), {w - 25, 1, 25, 4}).mask(money).align(kRight).bold();
        return;
    }
    ClosingLayout::pagePaper(*this, false);
    const double w = page().contentWidth();
    // The 32 are used up as follows: shop heading down to the rule at 25, column titles from 26 to
    // 31, closing rule at 31.5. Moving one of these means adjusting the others and the band
    // height.
    auto& head = pageHeader(32);
    ShopHeadingLayout::page(head, shop, caption(), op, w);
    head.line({0, 25}, {w, 25});
    head.label(QStringLiteral("Forma de Pagamento"), {0, 26, 100, 5}).bold();
    head.label(QStringLiteral("Liquido"), {w - 30, 26, 30, 5}).bold().align(kRight);
    head.line({0, 31.5}, {w, 31.5});
    auto& row = detail(5);
    row.field(QStringLiteral("descricao"), {0, 0, 100, 5});
    row.field(QStringLiteral("Total"), {w - 30, 0, 30, 5}).mask(money).align(kRight);
    // The total itself needs only 6; the rest of the height is for the cash-count form drawn in
    // the same band.
    auto& total = summary(120);
    total.line({0, 0.5}, {w, 0.5});
    total.label(QStringLiteral("Total Geral"), {0, 1, 60, 5}).bold();
    total.sum(QStringLiteral("Total"), {w - 30, 1, 30, 5}).mask(money).align(kRight).bold();
    ClosingLayout::cashCountForm(total, 12);
    ClosingLayout::footer(*this, w, QStringLiteral("Quorvin"));
}

void ServicesClosingReport::ordersLayout(bool receipt, const CompanyHeading& shop,
                                         const QString& op) {
    const DisplayMask money = DisplayMask::money();
    const DisplayMask number = DisplayMask::number(QStringLiteral("0000"));
    // Evaluated against the current row when the group header prints, so the caption names the
    // payment form of the group that follows.
    const auto kindCaption = [](const ReportContext& c) {
        return QVariant(QStringLiteral("Forma de Pagamento: ") +
                        c.value(QStringLiteral("descricao")).toString());
    };
    struct Column {
        const char* head;
        const char* field;
        double x, width;
    };
    // The roll version is delegated as a whole to the shared roll list, which gets the order
    // number's field and mask and the operator field. The column table and bands below serve the
    // page version only.
    if (receipt) {
        ClosingLayout::rollList(
            *this, shop, caption(), op,
            {QStringLiteral("pedido"), number, QString(), QStringLiteral("operador")});
        return;
    }
    ClosingLayout::pagePaper(*this, true);
    const double w = page().contentWidth();
    const double top = 26, line = 5;
    // The first three columns are fixed and end at 146, while the amount takes the last 30 of the
    // width. They stay apart as long as the content is at least 176 wide.
    const Column columns[] = {{"Atendimento", "pedido", 0, 24},
                              {"Nome do Cliente", "nome", 25, 80},
                              {"Operador(a)", "operador", 106, 40},
                              {"Vlr. Liquído", "total", w - 30, 30}};
    auto& head = pageHeader(top + line + 1.5);
    ShopHeadingLayout::page(head, shop, caption(), op, w);
    // A new group starts when descricao changes, which relies on the query being sorted by it
    // first.
    auto& group = groupHeader(line + 1, QStringLiteral("descricao"));
    group.expression(kindCaption, {0, 0.5, w, line}).bold();
    auto& row = detail(line);
    // Tied to `group`, so the sums placed here cover one payment form, while those in the summary
    // band cover the whole listing. Rows of 50 and 30 in one form and 20 in another give
    // sub-totals of 80 and 20 and a total of 100.
    auto& sub = groupFooter(group, line + 1);
    auto& total = summary(line + 2);
    // One pass fills title, row field and, for the amount, both sums from the same x and width, so
    // a column moved in the table stays aligned in all bands.
    for (const Column& c : columns) {
        const QLatin1String field(c.field);
        const bool amount = field == QLatin1String("total");
        const Qt::Alignment a = amount ? kRight : Qt::AlignLeft | Qt::AlignTop;
        // Titles contain accented letters and are decoded as UTF-8; the field names are plain
        // ASCII, so Latin-1 is enough for them.
        head.label(QString::fromUtf8(c.head), {c.x, top, c.width, line}).bold().align(a);
        auto& e = row.field(QString(field), {c.x, 0, c.width, line}).align(a).clip();
        if (amount) {
            e.mask(money);
            sub.sum(QString(field), {c.x, 0.5, c.width, line}).mask(money).align(kRight).bold();
            total.sum(QString(field), {c.x, 1, c.width, line}).mask(money).align(kRight).bold();
        } else if (field == QLatin1String("pedido")) {
            e.mask(number);
        }
    }
    head.line({0, top + line + 0.5}, {w, top + line + 0.5});
    // Takes the client column's x, so the total captions start under the client names and keep
    // clear of the order numbers.
    const double label = columns[1].x;
    sub.label(QStringLiteral("Sub-Total"), {label, 0.5, 30, line}).bold();
    total.line({0, 0.5}, {w, 0.5});
    total.label(QStringLiteral("Total Geral"), {label, 1, 30, line}).bold();
    ClosingLayout::footer(*this, w, QStringLiteral("Quorvin"));
}

void ServicesClosingReport::itemsLayout(const CompanyHeading& shop, const QString& op) {
    const DisplayMask money = DisplayMask::money();
    RollLayout::paper(*this);
    const double w = page().contentWidth();
    const double top = ShopHeadingLayout::rollHeight(shop);
    auto& head = pageHeader(top + 6);
    ShopHeadingLayout::roll(head, shop, caption(), op, w);
    // Name and quantity fill 0 to 50 and the total takes the last 20, so the content must be at
    // least 70 wide for the columns not to overlap.
    head.label(QStringLiteral("Serviço"), {0, top, 40, 5}).bold();
    head.label(QStringLiteral("QTD"), {40, top, 10, 5}).bold().align(kRight);
    head.label(QStringLiteral("Total"), {w - 20, top, 20, 5}).bold().align(kRight);
    auto& row = detail(4);
    // The quantity begins exactly where the name ends, so a long service name has to be clipped.
    row.field(QStringLiteral("nome"), {0, 0, 40, 4}).clip();
    row.field(QStringLiteral("qtd"), {40, 0, 10, 4}).align(kRight);
    row.field(QStringLiteral("total"), {w - 20, 0, 20, 4}).mask(money).align(kRight).bold();
    auto& total = summary(6);
    total.line({0, 0.5}, {w, 0.5});
    total.label(QStringLiteral("Total R$"), {0, 1, 20, 4}).bold();
    total.label(QStringLiteral(":"), {22, 1, 3, 4}).bold();
    total.sum(QStringLiteral("total"), {w - 20, 1, 20, 4}).mask(money).align(kRight).bold();
}

} // namespace qv
