/*
 * Lays out the stock printouts as bands of labels, fields and sums, over rows selected elsewhere.
 * The constructor hands those rows to the base report, settles the title and calls the layout for
 * the chosen kind. Each layout sets its page first, then fills heading, column heads, detail,
 * summary and footer through the shared helpers; two of them add a group with sub-totals. Fields
 * are bound by name, so the query behind the rows must deliver the names the layout uses.
 */
#include "stock/StockReport.h"
#include "books/ShopHeadingLayout.h"
#include "data/CodeSets.h"
#include "platform/report/ReportContext.h"

#include <optional>

namespace qv {

namespace {

// One column, used for its head and for the field below it. `money` sets only the mask, so an
// amount needs `right` as well to line up with its sum.
struct Column {
    const char* head;
    const char* field;
    double x, w;
    bool money;
    bool right;
};

// Head and field share x and w, which keeps them aligned. The head box runs from 1 to 6, so the
// rule at 6.5 clears it and still fits the callers' band of 7.
void columns(ReportBand& heads, ReportBand& row, std::initializer_list<Column> cols, double width) {
    const DisplayMask money = DisplayMask::money();
    const auto right = Qt::AlignRight | Qt::AlignTop;
    for (const Column& c : cols) {
        auto& h = heads.label(QString::fromUtf8(c.head), {c.x, 1, c.w, 5}).bold();
        auto& f = row.field(QLatin1String(c.field), {c.x, 0, c.w, 5});
        if (c.money)
            f.mask(money);
        if (c.right) {
            h.align(right);
            f.align(right);
        }
    }
    heads.line({0, 6.5}, {width, 6.5});
}

// Where a sum prints: its column and place.
struct SumAt {
    const char* field;
    double x, w;
};

// A line of totals: the caption, then the sums of the quantity (when given)
// and of the value under their columns, named `prefix` + "Qtd" / "Valor".
void sums(ReportBand& band, double y, const QString& caption, double captionX,
          std::optional<SumAt> qty, SumAt value, const QString& prefix) {
    const auto right = Qt::AlignRight | Qt::AlignTop;
    band.label(caption, {captionX, y, 40, 5}).bold();
    // Without a quantity no "Qtd" sum is made: the prefix "total" then gives "totalValor" alone.
    if (qty)
        band.sum(QLatin1String(qty->field), {qty->x, y, qty->w, 5})
            .align(right)
            .name(prefix + QStringLiteral("Qtd"));
    band.sum(QLatin1String(value.field), {value.x, y, value.w, 5})
        .mask(DisplayMask::money())
        .align(right)
        .name(prefix + QStringLiteral("Valor"));
}

// The report's summary: a rule, then its totals.
ReportBand& summaryRule(ReportBand& band, double width) {
    band.line({0, 0.5}, {width, 0.5});
    return band;
}

} // namespace

QString StockReport::defaultTitle(Kind kind) {
    switch (kind) {
    case Kind::Products:
        return QStringLiteral("Relatório de Produtos - Físico");
    case Kind::Counterparts:
        return QStringLiteral("Relatório de Clientes - Sintético");
    case Kind::ByType:
        return QStringLiteral("HISTÓRICO DO CLIENTE");
    case Kind::BySalesperson:
        return QStringLiteral("Vendas por Vendedor e Produto");
    }
    return QString();
}

StockReport::StockReport(Kind kind, const QString& title, const CompanyHeading& shop, Query& rows,
                         const QString& counterpart)
    : Report(QStringLiteral("Movimentação Estoque - Sintético")) {
    setRows(rows);
    defaultFont() = ReportFont::arial(8);
    const QString t = title.isEmpty() ? defaultTitle(kind) : title;
    switch (kind) {
    case Kind::Products:
        products(t, shop);
        break;
    case Kind::Counterparts:
        counterparts(t, shop, counterpart);
        break;
    case Kind::ByType:
        // A given title is appended here, where the other kinds let it replace their own: "Março"
        // prints as "HISTÓRICO DO CLIENTE - Março". An empty one takes `t`, already the default,
        // so no loose dash is left.
        byType(title.isEmpty() ? t : defaultTitle(kind) + QStringLiteral(" - ") + title, shop);
        break;
    case Kind::BySalesperson:
        bySalesperson(t, shop);
        break;
    }
}

void StockReport::footer(double width, const QString& left) {
    auto& f = pageFooter(6);
    f.line({0, 0.5}, {width, 0.5});
    f.label(left, {0, 1, 40, 4});
    // Starting at width - 40 and 40 wide, this label ends at the right margin whatever the paper.
    f.label(QStringLiteral("Tessaly Sistemas"), {width - 40, 1, 40, 4})
        .align(Qt::AlignRight | Qt::AlignTop);
}

void StockReport::products(const QString& title, const CompanyHeading& shop) {
    page() = PageSetup::a4().margins(10);
    // Read only after the page is set, since the width depends on paper and margins; the heading,
    // rules and footer stretch to it.
    const double width = page().contentWidth();
    ShopHeadingLayout::page(pageHeader(26), shop, title, QString(), width);
    auto& heads = columnHeader(7);
    auto& row = detail(5);
    columns(heads, row,
            {{"Codigo", "produto", 0, 12, false, true},
             {"Nome do Produto", "nome", 14, 58, false, false},
             {"Codigo de Barra", "codbarra", 73, 24, false, false},
             {"Referencia", "referencia", 98, 20, false, false},
             {"UND", "und", 119, 9, false, false},
             {"Vlr. Unit.", "VlrUnit", 129, 16, true, true},
             {"QTD", "qtd", 146, 12, false, true},
             {"Total", "VlrTotal", 159, 18, true, true},
             {"Tipo", "TipoMov", 179, 9, false, false}},
            width);
    // The sums repeat the x and w of the QTD and Total columns above, so moving a column means
    // moving its sum too. The caption's box runs from 98 to 138, clear of the quantity at 146.
    sums(summaryRule(summary(8), width), 2, QStringLiteral("Total Geral . . . :"), 98,
         SumAt{"qtd", 146, 12}, {"VlrTotal", 159, 18}, QStringLiteral("total"));
    footer(width, QStringLiteral("QUORVIN"));
}

void StockReport::counterparts(const QString& title, const CompanyHeading& shop,
                               const QString& name) {
    page() = PageSetup::a4(PageSetup::Orientation::Landscape).margins(10);
    const double width = page().contentWidth();
    ShopHeadingLayout::page(pageHeader(26), shop, title, QString(), width);
    auto& heads = columnHeader(7);
    auto& row = detail(5);
    columns(heads, row,
            {{"Nome do Produto", "nome", 0, 70, false, false},
             {"Tipo", "TipoMov", 71, 10, false, false},
             {"Data", "data", 82, 20, false, false},
             {"Documento", "documento", 103, 30, false, false},
             {"Código", "produto", 134, 14, false, true},
             {"UND", "und", 150, 10, false, false},
             {"QTD", "qtd", 161, 14, false, true},
             {"Vlr. Unit.", "VlrUnit", 176, 20, true, true},
             {"Vlr. Total", "VlrTotal", 197, 22, true, true}},
            width);
    // The counterpart is a text handed in, not a field of the rows, so it can't go through
    // columns(): the same name prints on each detail line. Its box takes what is left from 221 to
    // the right edge.
    heads.label(QStringLiteral("Favorecido"), {221, 1, width - 221, 5}).bold();
    row.label(name, {221, 0, width - 221, 5}).name(QStringLiteral("favorecido"));
    sums(summaryRule(summary(8), width), 2, QStringLiteral("Total . . . :"), 103,
         SumAt{"qtd", 161, 14}, {"VlrTotal", 197, 22}, QStringLiteral("total"));
    footer(width, QStringLiteral("QUORVIN"));
}

void StockReport::byType(const QString& title, const CompanyHeading& shop) {
    page() = PageSetup::letter().margins(10);
    const double width = page().contentWidth();
    ShopHeadingLayout::page(pageHeader(26), shop, title, QString(), width);
    auto& heads = columnHeader(7);
    // Rows of one type must come together for this group; StockReportQuery::list orders by TipoMov
    // first when `quebrar` is set.
    auto& group = groupHeader(7, QStringLiteral("TipoMov"));
    group.label(QStringLiteral("Tipo do Movimento:"), {0, 1, 32, 5}).bold();
    group
        .expression(
            [](const ReportContext& c) {
                // A code without a text in CodeSets prints as it stands, so the group's heading is
                // not left blank.
                const QString code = c.value(QStringLiteral("TipoMov")).toString();
                const QString text = CodeSets::movementTypeText(code);
                return QVariant(text.isEmpty() ? code : text);
            },
            {33, 1, 100, 5})
        .bold()
        .name(QStringLiteral("tipoMovimento"));
    auto& row = detail(5);
    columns(heads, row,
            {{"Produto", "produto", 0, 14, false, true},
             {"Nome do Produto", "nome", 16, 56, false, false},
             {"QTD", "qtd", 73, 12, false, true},
             {"UND", "und", 87, 9, false, false},
             {"Vlr. Total", "VlrTotal", 97, 18, true, true},
             {"Vlr. Unit.", "VlrUnit", 116, 16, true, true},
             {"Data", "data", 134, 18, false, false},
             {"Documento", "documento", 153, 28, false, false},
             {"DE", "local", 183, 8, false, false}},
            width);
    // Passing the header band ties this footer to the same group. The sub-total has quantity and
    // value, the grand total below the value alone; "sub" and "total" keep their names apart.
    sums(groupFooter(group, 7), 1, QStringLiteral("Sub-Total"), 16, SumAt{"qtd", 73, 12},
         {"VlrTotal", 97, 18}, QStringLiteral("sub"));
    sums(summaryRule(summary(8), width), 2, QStringLiteral("Total Geral"), 16, std::nullopt,
         {"VlrTotal", 97, 18}, QStringLiteral("total"));
    footer(width, QStringLiteral("Quorvin"));
}

void StockReport::bySalesperson(const QString& title, const CompanyHeading& shop) {
    page() = PageSetup::a4().margins(10);
    const double width = page().contentWidth();
    ShopHeadingLayout::page(pageHeader(26), shop, title, QString(), width);
    auto& heads = columnHeader(7);
    // Here `nome` is the salesperson and `nomeproduto` the product, as salesBySalesperson names
    // them. That query orders by the salesperson's name first, which keeps each group in one
    // piece.
    auto& group = groupHeader(7, QStringLiteral("nome"));
    group.label(QStringLiteral("Vendedor:"), {0, 1, 20, 5}).bold();
    group.field(QStringLiteral("nome"), {21, 1, 100, 5}).bold().name(QStringLiteral("vendedor"));
    auto& row = detail(5);
    columns(heads, row,
            {{"Código", "produto", 0, 14, false, true},
             {"Nome do Produto", "nomeproduto", 16, 90, false, false},
             {"UND", "und", 108, 10, false, false},
             {"QTD", "qtd", 120, 20, false, true},
             {"Total", "Total", 142, 30, true, true}},
            width);
    // The value is summed from `Total`, the query's own sum per product, where the other layouts
    // use `VlrTotal`.
    sums(groupFooter(group, 7), 1, QStringLiteral("Sub-Total"), 16, SumAt{"qtd", 120, 20},
         {"Total", 142, 30}, QStringLiteral("sub"));
    sums(summaryRule(summary(8), width), 2, QStringLiteral("Total Geral"), 16, std::nullopt,
         {"Total", 142, 30}, QStringLiteral("total"));
    footer(width, QStringLiteral("QUORVIN"));
}

} // namespace qv
