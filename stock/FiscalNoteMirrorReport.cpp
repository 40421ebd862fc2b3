/*
 * Lays out the printed mirror of a fiscal note; the constructor does all the work and leaves a
 * finished report. The item query feeds the repeated rows, while freight, receipt and party arrive
 * as ready texts and are printed as fixed labels. Bands are declared from the top of the page
 * down: page header, note header, column heads, item row and closing total.
 */
#include "stock/FiscalNoteMirrorReport.h"
#include "books/ShopHeadingLayout.h"

namespace qv {

FiscalNoteMirrorReport::FiscalNoteMirrorReport(Query& items, const QString& freight,
                                               const QString& receipt, const QString& party)
    : Report(QStringLiteral("Relatório - Recebimento")) {
    setRows(items);
    defaultFont() = ReportFont::arial(8);
    page() = PageSetup::letter().margins(10);
    const double width = page().contentWidth();
    const auto right = Qt::AlignRight | Qt::AlignTop;
    const DisplayMask money = DisplayMask::money();

    auto& head = pageHeader(16);
    head.label(QStringLiteral("Espelho Nota Fiscal"), {0, 0, width - 45, 7})
        .fontSize(12)
        .bold()
        .name(QStringLiteral("title"));
    ShopHeadingLayout::dateTimePage(head, width - 45, 0);

    // The group follows documento, read from the rows themselves; the other values in this band
    // are the constructor's texts and stay the same whatever row is current.
    auto& note = groupHeader(12, QStringLiteral("documento"));
    note.label(QStringLiteral("Nota Fiscal:"), {0, 1, 20, 5}).bold();
    note.field(QStringLiteral("documento"), {21, 1, 35, 5}).name(QStringLiteral("nota"));
    note.label(QStringLiteral("Frete:"), {60, 1, 12, 5}).bold();
    note.label(freight, {73, 1, 30, 5}).name(QStringLiteral("frete"));
    note.label(QStringLiteral("Recepção:"), {110, 1, 18, 5}).bold();
    note.label(receipt, {129, 1, 25, 5}).name(QStringLiteral("recepcao"));
    note.label(QStringLiteral("Favorecido:"), {0, 6, 20, 5}).bold();
    note.label(party, {21, 6, width - 21, 5}).name(QStringLiteral("favorecido"));

    auto& heads = columnHeader(7);
    auto& row = detail(5);
    // One entry places both the head and its field, so the two stay aligned. The flags are
    // separate because a code or a quantity is right-aligned without the money mask.
    const struct {
        const char* head;
        const char* field;
        double x, w;
        bool number;
        bool money;
    } cols[] = {{"Produto", "produto", 0, 16, true, false},
                {"Nome do Produto", "nome", 18, 90, false, false},
                {"QTD", "qtd", 110, 18, true, false},
                {"Valor Unitário", "VlrUnit", 130, 30, true, true},
                {"Valor Total", "VlrTotal", 162, 33, true, true}};
    for (const auto& c : cols) {
        auto& h = heads.label(QString::fromUtf8(c.head), {c.x, 1, c.w, 5}).bold();
        auto& f = row.field(QLatin1String(c.field), {c.x, 0, c.w, 5});
        if (c.number) {
            h.align(right);
            f.align(right);
        }
        if (c.money)
            f.mask(money);
    }
    heads.line({0, 6.5}, {width, 6.5});

    auto& total = summary(8);
    total.line({0, 0.5}, {width, 0.5});
    // The sum repeats the box of the VlrTotal column, x 162 and width 33, so the total ends at 195
    // under its amounts; moving that column means moving this too.
    total.label(QStringLiteral("Total Geral"), {110, 2, 40, 5}).bold();
    total.sum(QStringLiteral("VlrTotal"), {162, 2, 33, 5})
        .mask(money)
        .align(right)
        .name(QStringLiteral("total"));
}

} // namespace qv
