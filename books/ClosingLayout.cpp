#include "books/ClosingLayout.h"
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
        foot.date({width / 2 - 20, 2, 20, 5}).fontSize(7);
        foot.time({width / 2, 2, 20, 5}).fontSize(7);
    }
    foot.label(QStringLiteral("Tessaly Sistemas"), {width - 30, 2, 30, 5})
        .fontSize(7)
        .align(Qt::AlignRight | Qt::AlignTop);
}

void ClosingLayout::cashCountForm(ReportBand& band, double top) {
    const double x = 30, bw = 130, rh = 6;
    double y = top;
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

} // namespace qv
