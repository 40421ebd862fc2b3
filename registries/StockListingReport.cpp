/*
 * Lays out the rows of a dataset as a stock report in one of two page formats. The constructor
 * attaches the rows and sets the default font, then runs one layout method, which sets the page
 * first because the widths of its bands come from the page's content width. Each layout then fills
 * a page header, column heads, a detail band and a summary band. Fields refer to dataset columns
 * by name, so the query behind the rows must select them.
 */
#include "registries/StockListingReport.h"
#include "books/ShopHeadingLayout.h"
#include "registries/ListingPageReport.h"

namespace qv {

namespace {
// Builds a function that multiplies two columns of the row it is given: compra 2.50 and estoque 4
// give 10. An empty column counts as 0. The names are captured as QString copies, so the function
// can be called long after this one has returned.
ReportElement::ValueFn product(const char* a, const char* b) {
    const QString x = QString::fromLatin1(a);
    const QString y = QString::fromLatin1(b);
    return [x, y](const ReportContext& c) {
        return QVariant(c.value(x).toDouble() * c.value(y).toDouble());
    };
}
} // namespace

StockListingReport::StockListingReport(Layout layout, const QString& title,
                                       const CompanyHeading& company, Query& rows)
    : Report(title) {
    setRows(rows);
    defaultFont() = ReportFont::arial(8);
    if (layout == Layout::Laser)
        laser(title, company);
    else
        thermal(title, company);
}

void StockListingReport::laser(const QString& title, const CompanyHeading& company) {
    page() = PageSetup::letter().margins(10);
    const double width = page().contentWidth();
    // The laser listing heads with the trade name alone.
    CompanyHeading name;
    // The trade name travels in the razaosocial field of a fresh heading; the address and document
    // number are not copied, so the block does not receive them.
    name.razaosocial = company.fantasia;
    listing::companyBlock(pageHeader(28), name, title, width - 45);
    auto& heads = columnHeader(7);
    auto& row = detail(5);
    const DisplayMask money = DisplayMask::money();
    // Positions and widths of the heads, repeated by hand in the detail fields below and, for the
    // last two, in the totals. Moving a column means changing each of these places. The last one
    // ends at 171 + 25 = 196, about what letter paper leaves between margins of 10.
    const struct {
        const char* head;
        double x, w;
    } cols[] = {{"Código", 0, 14},
                {"Produto", 15, 58},
                {"NCM", 74, 16},
                {"Compra R$", 91, 18},
                {"Venda R$", 110, 18},
                {"Estoque", 129, 14},
                {"Estoque Compra R$", 144, 26},
                {"Estoque Venda R$", 171, 25}};
    for (const auto& c : cols)
        heads.label(QString::fromUtf8(c.head), {c.x, 1, c.w, 5}).bold();
    heads.line({0, 6.5}, {width, 6.5});
    const auto right = Qt::AlignRight | Qt::AlignTop;
    row.field(QStringLiteral("codigo"), {0, 0, 14, 5});
    row.field(QStringLiteral("nome"), {15, 0, 58, 5});
    row.field(QStringLiteral("ncm"), {74, 0, 16, 5});
    row.field(QStringLiteral("compra"), {91, 0, 18, 5}).mask(money).align(right);
    row.field(QStringLiteral("venda"), {110, 0, 18, 5}).mask(money).align(right);
    row.field(QStringLiteral("estoque"), {129, 0, 14, 5}).align(right);
    // The stock values are not columns of the query; they are worked out from compra, venda and
    // estoque for each row.
    row.expression(product("compra", "estoque"), {144, 0, 26, 5}).mask(money).align(right);
    row.expression(product("venda", "estoque"), {171, 0, 25, 5}).mask(money).align(right);
    auto& total = summary(8);
    total.line({0, 0.5}, {width, 0.5});
    total.label(QStringLiteral("Total Geral"), {91, 2, 50, 5}).bold();
    // Adds up the products of the rows, using the same function as the detail column above it.
    // Rows of 2 x 3 and 5 x 1 total 11, which multiplying the separate sums of price and stock
    // would not give.
    total.sum(product("compra", "estoque"), {144, 2, 26, 5})
        .mask(money)
        .align(right)
        .name(QStringLiteral("totalCompra"));
    total.sum(product("venda", "estoque"), {171, 2, 25, 5})
        .mask(money)
        .align(right)
        .name(QStringLiteral("totalVenda"));
    listing::footer(*this, width);
}

void StockListingReport::thermal(const QString& title, const CompanyHeading& company) {
    page() = PageSetup::custom(80, 297).margins(5, 2, 5, 5);
    const double width = page().contentWidth();
    const auto centre = Qt::AlignHCenter | Qt::AlignTop;
    const double y = ShopHeadingLayout::rollLogoHeight;
    // The logo takes the top `y` of the band and four text lines of 5 follow, ending at y + 20;
    // the remaining 4 separate them from the column heads.
    auto& head = pageHeader(y + 24);
    ShopHeadingLayout::logo(head, company, {0, 0, width, y - 0.5});
    head.label(company.fantasia, {0, y, width, 5}).bold().align(centre);
    head.label(company.endereco, {0, y + 5, width, 5}).align(centre);
    head.label(title, {0, y + 10, width, 5}).bold().align(centre);
    head.label(company.cnpj, {0, y + 15, width, 5}).align(centre);
    auto& heads = columnHeader(6);
    heads.label(QStringLiteral("Código"), {0, 0, 12, 5}).bold();
    heads.label(QStringLiteral("Produto"), {13, 0, 45, 5}).bold();
    // Code and product have fixed widths and end at 13 + 45 = 58; the stock takes whatever the
    // content width leaves, so it follows a change of paper or margins. The detail field below
    // uses the same figures.
    heads.label(QStringLiteral("Estoque"), {58, 0, width - 58, 5})
        .bold()
        .align(Qt::AlignRight | Qt::AlignTop);
    auto& row = detail(4.5);
    row.field(QStringLiteral("codigo"), {0, 0, 12, 4});
    row.field(QStringLiteral("nome"), {13, 0, 45, 4});
    row.field(QStringLiteral("estoque"), {58, 0, width - 58, 4})
        .align(Qt::AlignRight | Qt::AlignTop);
    auto& total = summary(7);
    total.label(QStringLiteral("Total R$"), {13, 1, 20, 5}).bold();
    total.label(QStringLiteral(":"), {33, 1, 3, 5}).bold();
    total.sum(QStringLiteral("estoque"), {40, 1, width - 40, 5})
        .mask(DisplayMask::money())
        .align(Qt::AlignRight | Qt::AlignTop)
        .name(QStringLiteral("totalEstoque"));
}

} // namespace qv
