/*
 * Lays out bands for closing reports in millimetres and leaves the data to the report engine. The
 * paper, footer and counting form are separate pieces that a page report combines for itself,
 * while rollList builds a whole roll report: paper first, since the content width is read from it,
 * then the bands, then one loop that fills header, rows and both totals from a single column
 * table. Nothing is kept between calls; all results go into the report or band passed in.
 */
#include "books/ClosingLayout.h"
#include "books/RollLayout.h"
#include "books/ShopHeadingLayout.h"
#include "platform/report/Report.h"

namespace qv {

void ClosingLayout::pagePaper(Report& r, bool letter) {
    r.page() = (letter ? PageSetup::letter() : PageSetup::a4()).margins(10);
    r.defaultFont() = ReportFont::arial(8);
}

void ClosingLayout::footer(Report& r, double width, const QString& left, bool dateTime) {
    auto& foot = r.pageFooter(8);
    foot.line({0, 1}, {width, 1});
    foot.label(left, {0, 2, 30, 5}).fontSize(7).bold();
    if (dateTime) {
        // The date box ends at the middle and the time box starts there. On a 73 mm roll the date
        // would begin at 16.5, inside the 30 mm of the left label, so these two need a wider page.
        foot.date({width / 2 - 20, 2, 20, 5}).fontSize(7);
        foot.time({width / 2, 2, 20, 5}).fontSize(7);
    }
    foot.label(QStringLiteral("Tessaly Sistemas"), {width - 30, 2, 30, 5})
        .fontSize(7)
        .align(Qt::AlignRight | Qt::AlignTop);
}

// The form takes 98 mm below `top` (fifteen rows of 6, a gap of 2 and the last row), so the band
// must be at least that much higher than `top`.
void ClosingLayout::cashCountForm(ReportBand& band, double top) {
    const double x = 30, bw = 130, rh = 6;
    double y = top;
    // Draws a 78 mm caption cell beside a 52 mm cell for the amount, then moves the shared `y`
    // down, so the order of the calls is the order on paper.
    const auto boxRow = [&](const QString& text, bool bold) {
        band.box({x, y, bw * 0.6, rh});
        band.box({x + bw * 0.6, y, bw * 0.4, rh});
        if (!text.isEmpty())
            band.label(text, {x + 2, y + 1, bw * 0.6 - 4, 4}).bold(bold);
        y += rh;
    };
    band.box({x, y, bw, rh});
    band.label(QStringLiteral("RESUMO DO CAIXA"), {x, y + 1, bw, 4})
        .bold()
        .align(Qt::AlignHCenter | Qt::AlignTop);
    y += rh;
    band.label(QStringLiteral("RECEITAS"), {x, y + 1, bw, 4}).bold();
    y += rh;
    for (const char* t : {"DINHEIRO", "CHEQUE", "DEPÓSITO", "CRÉDITO", "DÉBITO"})
        boxRow(QString::fromUtf8(t), false);
    boxRow(QStringLiteral("TOTAL RECEITAS"), true);
    band.label(QStringLiteral("DESPESAS"), {x, y + 1, bw, 4}).bold();
    y += rh;
    for (int i = 0; i < 5; ++i)
        boxRow(QString(), false);
    boxRow(QStringLiteral("TOTAL DESPESAS"), true);
    y += 2;
    boxRow(QStringLiteral("TOTAL GERAL"), true);
}

void ClosingLayout::rollList(Report& r, const CompanyHeading& shop, const QString& title,
                             const QString& op, const RollListColumns& c) {
    RollLayout::paper(r);
    const double w = r.page().contentWidth();
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignTop;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    const double top = ShopHeadingLayout::rollHeight(shop);
    // The heads start at `top`, below the shop's heading, and their rule lies at top + 4.5; the
    // height leaves 1 mm under it.
    auto& head = r.pageHeader(top + 5.5);
    ShopHeadingLayout::roll(head, shop, title, op, w);
    auto& group = r.groupHeader(5, QStringLiteral("descricao"));
    group
        .expression(
            [](const ReportContext& ctx) {
                return QVariant(QStringLiteral("Forma de Pagamento: ") +
                                ctx.value(QStringLiteral("descricao")).toString());
            },
            {0, 0.5, w, 4})
        .bold();
    auto& row = r.detail(4);
    auto& sub = r.groupFooter(group, 5);
    auto& total = r.summary(6);

    // The heads are a point smaller than the rows so that the five of
    // them stand apart across the 73 mm of the roll.
    struct Column {
        const char* head;
        QString field;
        double x, width;
    };
    const bool kind = !c.kind.isEmpty();
    // Without a kind the name widens from 24 to 31 mm and ends at 47, where the operator begins,
    // so the skipped column leaves no hole.
    const Column columns[] = {{"Atendimento", c.number, 0, 15},
                              {"Nome do Cliente", QStringLiteral("nome"), 16, kind ? 24.0 : 31.0},
                              {"Tipo", c.kind, 41, 6},
                              {"Operador(a)", c.operatorName, 47, 13},
                              {"Vlr. Liquído", QStringLiteral("total"), w - 13, 13}};
    for (const Column& col : columns) {
        if (col.field.isEmpty())
            continue;
        const bool amount = col.field == QLatin1String("total");
        const Qt::Alignment a = amount ? right : left;
        head.label(QString::fromUtf8(col.head), {col.x, top, col.width, 4})
            .fontSize(6)
            .bold()
            .align(a);
        auto& e = row.field(col.field, {col.x, 0, col.width, 4}).align(a).clip();
        if (amount) {
            e.mask(DisplayMask::money());
            // Both sums reuse the column's x and width, which keeps the totals under the amounts
            // they add up.
            sub.sum(col.field, {col.x, 0.5, col.width, 4})
                .mask(DisplayMask::money())
                .align(a)
                .bold();
            total.sum(col.field, {col.x, 1, col.width, 4})
                .mask(DisplayMask::money())
                .align(a)
                .bold();
        } else if (col.field == c.number) {
            e.mask(c.numberMask);
        }
    }
    head.line({0, top + 4.5}, {w, top + 4.5});
    sub.label(QStringLiteral("Sub-Total"), {16, 0.5, 25, 4}).bold();
    total.line({0, 0.5}, {w, 0.5});
    total.label(QStringLiteral("Total Geral"), {16, 1, 25, 4}).bold();
    footer(r, w, QStringLiteral("Quorvin"));
}

} // namespace qv
