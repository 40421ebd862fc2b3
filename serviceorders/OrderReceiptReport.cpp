/*
 * Lays out an order's receipt for the roll: the constructor copies the receipt's items into table
 * rows, then defines the head, the column titles, the item row and the payment summary in the
 * order they print. No amount is computed here; the summary's amounts arrive as texts from the
 * receipt, and only the item total goes through a money mask.
 */
#include "serviceorders/OrderReceiptReport.h"
#include "books/RollLayout.h"

namespace qv {

OrderReceiptReport::OrderReceiptReport(const OrderReceipt::Receipt& r)
    : Report(QStringLiteral("Visualizar Impressão")),
      items_({QStringLiteral("nome"), QStringLiteral("total")}) {
    RollLayout::paper(*this);
    // Read after the paper is set, since the columns below are measured from it: the total takes
    // whatever width is left past 50.
    const double width = page().contentWidth();
    for (const OrderReceipt::Receipt::Item& item : r.items)
        items_.append({item.nome, item.total});
    // The report gets the address of its own member, so the rows last as long as the report does.
    setRows(&items_);

    // The same head as the sale's receipt: the shop named even without a
    // logo, its whole address, the order and its client.
    RollLayout::receiptHead(*this, r.shop,
                            {QString::number(r.pedido),
                             QStringLiteral("pedido"),
                             r.data,
                             r.clienteNome,
                             {r.clienteCnpj, r.clienteCpf},
                             r.clienteFone});

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    auto& heads = columnHeader(5.3);
    heads.line({0, 0.3}, {width, 0.3});
    heads.label(QStringLiteral("Item"), {0, 1, 40, 3.5});
    heads.label(QStringLiteral("Total"), {50, 1, width - 50, 3.5}).align(right);
    heads.line({0, 5}, {width, 5});

    auto& row = detail(4.5);
    row.field(QStringLiteral("nome"), {0, 0.5, 50, 3.5}).fontSize(6).clip();
    row.field(QStringLiteral("total"), {50, 0.5, width - 50, 3.5})
        .fontSize(6)
        .mask(DisplayMask::money())
        .align(right);

    RollLayout::paymentSummary(*this, r.memo,
                               {{QStringLiteral("Sub Total R$"), r.subtotalText},
                                {QStringLiteral("Desconto R$"), r.descontoText},
                                {QStringLiteral("Total R$"), r.totalText},
                                {QStringLiteral("Valor Pago R$"), r.pagoText},
                                {QStringLiteral("Troco R$"), r.trocoText}},
                               21.0);
}

} // namespace qv
