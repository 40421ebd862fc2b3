/*
 * Places the parts that closing printouts share onto report bands, at fixed millimetre offsets.
 * The headings and the footer reckon their right-hand columns back from the width they are given,
 * and the headings print the texts that fromParameters took from a dataset row. cashCountForm
 * instead has a fixed width and moves a running position down the band. No state is kept between
 * calls: all output goes into the report or band passed in.
 */
#include "platform/report/ClosingLayout.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

namespace qv {

ClosingShop ClosingShop::fromParameters(Query& p) {
    // With no row to read, the three texts stay empty and a heading prints blanks in their place.
    if (p.isEmpty())
        return {};
    return {p.fieldByName(QStringLiteral("fantasia")).asString(),
            p.fieldByName(QStringLiteral("Endereco")).asString(),
            p.fieldByName(QStringLiteral("Cnpj")).asString()};
}

void ClosingLayout::pagePaper(Report& r, bool letter) {
    r.page() = (letter ? PageSetup::letter() : PageSetup::a4()).margins(10);
    r.defaultFont() = ReportFont::arial(8);
}

ReportElement& ClosingLayout::pageHeading(ReportBand& band, const ClosingShop& shop,
                                          const QString& title, const QString& op, double width) {
    // The right column is 20 mm of caption and 25 mm of value. At a width of 190, captions start
    // at 145 and values run from 165 to 190.
    const double right = width - 45;
    band.label(shop.fantasia, {0, 0, right, 6}).fontSize(12).bold();
    band.label(shop.endereco, {0, 6, right, 5});
    band.label(QStringLiteral("CNPJ:"), {0, 11, 12, 5});
    band.label(shop.cnpj, {12, 11, 60, 5});
    band.label(QStringLiteral("Data       :"), {right, 0, 20, 5});
    band.date({right + 20, 0, 25, 5});
    band.label(QStringLiteral("Hora       :"), {right, 5, 20, 5});
    band.time({right + 20, 5, 25, 5});
    band.label(QStringLiteral("Página    :"), {right, 10, 20, 5});
    band.pageNumber({right + 20, 10, 25, 5});
    band.label(title, {0, 18, width - 70, 6}).fontSize(10).bold().name(QStringLiteral("title"));
    return band.label(op, {width - 70, 18, 70, 6})
        .bold()
        .align(Qt::AlignRight | Qt::AlignTop)
        .name(QStringLiteral("operator"));
}

void ClosingLayout::rollHeading(ReportBand& band, const ClosingShop& shop, const QString& title,
                                const QString& op, double width) {
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop;
    // An address wider than the roll is cut at its edge. The shop's name and CNPJ are not printed
    // here.
    band.label(shop.endereco, {0, 0, width, 4}).align(centre).clip();
    band.label(title, {0, 5, width, 5}).bold().align(centre).name(QStringLiteral("title"));
    band.label(op, {0, 10, width, 5}).align(centre).name(QStringLiteral("operator"));
}

void ClosingLayout::footer(Report& r, double width, const QString& left, bool dateTime) {
    auto& foot = r.pageFooter(8);
    foot.line({0, 1}, {width, 1});
    foot.label(left, {0, 2, 30, 5}).fontSize(7).bold();
    if (dateTime) {
        // Date and time meet at the middle: at 190 wide, 75 to 95 and 95 to 115.
        foot.date({width / 2 - 20, 2, 20, 5}).fontSize(7);
        foot.time({width / 2, 2, 20, 5}).fontSize(7);
    }
    foot.label(QStringLiteral("Tessaly Sistemas"), {width - 30, 2, 30, 5})
        .fontSize(7)
        .align(Qt::AlignRight | Qt::AlignTop);
}

// Sixteen rows of 6 mm and a 2 mm gap take 98 mm, which the band must have free below `top`.
void ClosingLayout::cashCountForm(ReportBand& band, double top) {
    const double x = 30, bw = 130, rh = 6;
    double y = top;
    // Draws a caption cell of 78 mm and an amount cell of 52 mm, then moves `y` down. It captures
    // `y` by reference, so the order of the calls is the order on paper.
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
    // An empty text draws just the two cells, leaving the caption to be written by hand too.
    for (int i = 0; i < 5; ++i)
        boxRow(QString(), false);
    boxRow(QStringLiteral("TOTAL DESPESAS"), true);
    y += 2;
    boxRow(QStringLiteral("TOTAL GERAL"), true);
}

} // namespace qv
