/*
 * Lays out a period's product movements as a table with a page header, a detail band and a grand
 * total. The constructor describes the columns once in an array, and one loop places both the
 * title and the field from it, so they cannot drift apart. The rows are read through the column
 * names given there.
 */
#include "sales/ProductMovementReport.h"
#include "books/ClosingLayout.h"
#include "books/ShopHeadingLayout.h"

namespace qv {

ProductMovementReport::ProductMovementReport(const CompanyHeading& shop, const QString& title,
                                             const QString& op, Query& rows)
    : Report(title) {
    setRows(rows);
    ClosingLayout::pagePaper(*this, true);
    const double w = page().contentWidth();
    const DisplayMask money = DisplayMask::money();
    const Qt::Alignment num = Qt::AlignRight | Qt::AlignTop;
    auto& head = pageHeader(38);
    // The address line carries the listing's subtitle.
    CompanyHeading heading = shop;
    heading.endereco = QStringLiteral("Relatório de Produtos - Físico");
    ShopHeadingLayout::page(head, heading, title, op, w);
    head.line({0, 30}, {w, 30});
    struct Column {
        const char* head;
        const char* field;
        double x, width;
        DisplayMask mask;
    };
    // Positions run from the left edge, except the last column, which is set back 24 from the
    // right edge and so follows the paper's width.
    const Column columns[] = {
        {"Data", "data", 0, 17, DisplayMask::date()},
        {"Documento", "documento", 18, 24, {}},
        {"Tipo", "TipoMov", 43, 8, {}},
        {"Codigo", "produto", 52, 14, {}},
        {"Nome do Produto", "nome", 67, 55, {}},
        {"UND", "und", 123, 9, {}},
        {"QTD", "qtd", 133, 15, DisplayMask::number(QStringLiteral("#,##0.##"))},
        {"Vlr. Unit", "VlrUnit", 149, 22, money},
        {"Vlr. Total", "VlrTotal", w - 24, 24, money}};
    auto& row = detail(5);
    for (const Column& c : columns) {
        // The title takes its field's alignment: number masks go right, dates and plain text left.
        const Qt::Alignment a =
            c.mask.kind() == DisplayMask::Kind::Number ? num : Qt::AlignLeft | Qt::AlignTop;
        head.label(QString::fromUtf8(c.head), {c.x, 31, c.width, 5}).bold().align(a);
        const QString field = QString::fromLatin1(c.field);
        // A long product name goes on below, clear of the unit beside it.
        if (field == QLatin1String("nome"))
            row.memoField(field, {c.x, 0, c.width - 1.5, 5});
        else
            row.field(field, {c.x, 0, c.width, 5}).mask(c.mask).align(a).clip();
    }
    head.line({0, 37}, {w, 37});
    auto& total = summary(7);
    total.line({0, 0.5}, {w, 0.5});
    total.label(QStringLiteral("Total Geral . . . :"), {67, 1, 55, 5}).bold();
    // The sums repeat the positions of the "qtd" and "VlrTotal" columns by hand: a column moved in
    // the array has to be moved here too.
    total.sum(QStringLiteral("qtd"), {133, 1, 15, 5})
        .mask(DisplayMask::number(QStringLiteral("#,##0.##")))
        .align(num)
        .bold();
    total.sum(QStringLiteral("VlrTotal"), {w - 24, 1, 24, 5}).mask(money).align(num).bold();
    ClosingLayout::footer(*this, w, QStringLiteral("QUORVIN"));
}

} // namespace qv
