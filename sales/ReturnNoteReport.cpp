/*
 * Prints a return note on the roll from a ReturnNote already filled in, with no query of its own.
 * The shop header, the item rows and the item bands come from SaleReceiptReport, so a change to
 * the sale receipt's items shows here as well; the client lines and totals come from RollLayout.
 */
#include "sales/ReturnNoteReport.h"
#include "books/RollLayout.h"
#include "platform/locale/NumberFormat.h"
#include "sales/SaleReceiptReport.h"

namespace qv {

ReturnNoteReport::ReturnNoteReport(const ReturnNote& n)
    : Report(QStringLiteral("Visualizar Impressão")), items_(SaleReceiptReport::itemRows(n.items)) {
    RollLayout::paper(*this);
    const double width = page().contentWidth();
    // The report is given a pointer to the rows, which is why they are a member and not a local of
    // the constructor.
    setRows(&items_);

    auto& head = pageHeader(38);
    SaleReceiptReport::shopHeader(head, n.shop);
    RollLayout::clientLines(head, 13, n.clienteNome, {n.clienteCpf}, n.clienteFone);
    head.line({0, 26}, {width, 26});
    head.label(QStringLiteral("VENDA Nº :"), {0, 27, 15, 3.5});
    head.label(n.vendaI, {15, 27, 30, 3.5}).name(QStringLiteral("vendaI"));
    head.label(QStringLiteral("Data:"), {45, 27, 8, 3.5});
    head.label(n.data.toString(QStringLiteral("dd/MM/yyyy")), {53, 27, 20, 3.5});
    head.label(QStringLiteral("DEVOLUÇÃO:"), {0, 31.5, 18, 3.5});
    head.label(n.devolucao, {18, 31.5, 30, 3.5}).name(QStringLiteral("devolucao"));

    SaleReceiptReport::itemBands(*this);

    // A sale without a discount prints its total alone, as before.
    std::vector<std::pair<QString, QString>> totals;
    if (n.desconto > 0.0)
        totals = {{QStringLiteral("Sub Total R$"), FormatMoney(n.subtotal)},
                  {QStringLiteral("Desconto R$"), FormatMoney(n.desconto)}};
    totals.emplace_back(QStringLiteral("Total R$"), FormatMoney(n.total));
    // The band grows with the totals: one line gives 2 + 4 = 6, three give 14, with the lines at
    // 1, 5 and 9.
    auto& sum = summary(2.0 + 4.0 * static_cast<double>(totals.size()));
    sum.line({0, 0.3}, {width, 0.3});
    double y = 1;
    for (const auto& [label, value] : totals) {
        RollLayout::totalLine(sum, y, label, value);
        y += 4;
    }
}

} // namespace qv
