/*
 * Builds one detail band per product row and places the whole label in it twice, shifted by 100
 * mm, so both halves of the strip read the same row. Texts that need shaping, such as the split
 * name and the barcode, come from callbacks that read the current row; the others are bound to
 * their field directly.
 */
#include "registries/PriceLabelReport.h"
#include "books/ShopHeadingLayout.h"

namespace qv {

// A name of up to 18 characters gives an empty second line, and anything past the 36th is dropped:
// 40 characters give 18, 18 and lose the last 4.
std::pair<QString, QString> PriceLabelReport::nameLines(const QString& nome) {
    return {nome.left(18), nome.mid(18, 18)};
}

PriceLabelReport::PriceLabelReport(Query& rows, const CompanyHeading& shop)
    : Report(QStringLiteral("Etiquetas Zebra")) {
    setRows(rows);
    page() = PageSetup::custom(200, 23).margins(2, 2, 2, 0);
    defaultFont() = ReportFont::arial(8);
    auto& band = detail(19);
    const auto name = [](const ReportContext& c) {
        return nameLines(c.value(QStringLiteral("nome")).toString());
    };
    for (const double x : {0.0, 100.0}) {
        band.expression([name](const ReportContext& c) { return QVariant(name(c).first); },
                        {x, 0, 60, 4})
            .bold();
        band.expression([name](const ReportContext& c) { return QVariant(name(c).second); },
                        {x, 4, 60, 4})
            .bold();
        band.field(QStringLiteral("codigo"), {x, 8, 25, 4});
        band.field(QStringLiteral("venda"), {x + 35, 8, 25, 4})
            .mask(DisplayMask::money())
            .align(Qt::AlignRight | Qt::AlignTop);
        band.barcode(BarcodeType::Code128,
                     [](const ReportContext& c) {
                         return QVariant(c.value(QStringLiteral("codigo")).toString());
                     },
                     {x, 12, 60, 7});
        band.label(QStringLiteral("QUORVIN"), {x + 62, 0, 30, 4}).bold();
        // A picture of 48 pixels a side on the label printer's 96 dpi.
        ShopHeadingLayout::logo(band, shop, {x + 62, 5, 12.7, 12.7});
    }
}

} // namespace qv
