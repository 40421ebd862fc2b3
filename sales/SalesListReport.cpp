/*
 * Lays out a list of sales with subtotals and a grand total. The constructor hands the title and
 * rows to Report, then either passes the roll version to ClosingLayout::rollList and stops, or
 * draws the page bands itself. On the page one column table drives the heading, the detail row and
 * both total bands, so they stay aligned when a column moves. Sales are grouped on descricao,
 * which the group heading prints after a fixed caption.
 */
#include "sales/SalesListReport.h"
#include "books/ClosingLayout.h"
#include "books/ShopHeadingLayout.h"

namespace qv {

SalesListReport::SalesListReport(bool receipt, const CompanyHeading& shop, const QString& title,
                                 const QString& op, Query& rows)
    : Report(title) {
    setRows(rows);
    const DisplayMask money = DisplayMask::money();
    const Qt::Alignment num = Qt::AlignRight | Qt::AlignTop;
    const QString kind = QStringLiteral("descricao");
    // Captures nothing, so it holds no reference to the constructor's locals.
    const auto kindCaption = [](const ReportContext& c) {
        return QVariant(QStringLiteral("Forma de Pagamento: ") +
                        c.value(QStringLiteral("descricao")).toString());
    };
    if (receipt) {
        ClosingLayout::rollList(
            *this, shop, title, op,
            {QStringLiteral("vendaI"), {}, QStringLiteral("tipo"), QStringLiteral("apelido")});
        return;
    }
    ClosingLayout::pagePaper(*this, true);
    const double w = page().contentWidth();
    auto& head = pageHeader(32);
    ShopHeadingLayout::page(head, shop, title, op, w);
    head.line({0, 25}, {w, 25});
    struct Column {
        const char* head;
        const char* field;
        double x, width;
        DisplayMask mask;
    };
    // Columns leave a gap of 1: Vlr. Bruto ends at 102 + 22 = 124 and Desconto R$ starts at 125.
    // The last one is placed from the right edge instead.
    const Column columns[] = {
        {"Atendimento", "vendaI", 0, 24, {}},
        {"Nome do Cliente", "nome", 25, 50, {}},
        {"Operador(a)", "apelido", 76, 25, {}},
        {"Vlr. Bruto", "subtotal", 102, 22, money},
        {"Desconto R$", "desconto", 125, 22, money},
        {"(%)", "descp", 148, 14, DisplayMask::number(QStringLiteral("0.00"))},
        {"Vlr. Liquído", "total", w - 30, 30, money}};
    auto& group = groupHeader(6, kind);
    group.expression(kindCaption, {0, 1, w, 5}).bold();
    auto& row = detail(5);
    auto& sub = groupFooter(group, 6);
    auto& total = summary(7);
    sub.label(QStringLiteral("Sub-Total"), {25, 0.5, 50, 5}).bold();
    total.line({0, 0.5}, {w, 0.5});
    total.label(QStringLiteral("Total Geral"), {25, 1, 50, 5}).bold();
    for (const Column& c : columns) {
        // A mask marks a number, which is right aligned. The (%) column has one too but is left
        // out of the sums below, since percentages of single sales do not add up.
        const bool amount = !c.mask.isNone();
        const Qt::Alignment a = amount ? num : Qt::AlignLeft | Qt::AlignTop;
        head.label(QString::fromUtf8(c.head), {c.x, 26, c.width, 5}).bold().align(a);
        row.field(QString::fromLatin1(c.field), {c.x, 0, c.width, 5}).mask(c.mask).align(a).clip();
        const QLatin1String f(c.field);
        if (f == QLatin1String("subtotal") || f == QLatin1String("desconto") ||
            f == QLatin1String("total")) {
            sub.sum(QString(f), {c.x, 0.5, c.width, 5}).mask(money).align(num).bold();
            total.sum(QString(f), {c.x, 1, c.width, 5}).mask(money).align(num).bold();
        }
    }
    head.line({0, 31.5}, {w, 31.5});
    ClosingLayout::footer(*this, w, QStringLiteral("Quorvin"));
}

} // namespace qv
