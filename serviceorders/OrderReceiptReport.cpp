#include "serviceorders/OrderReceiptReport.h"
#include "books/RollLayout.h"
#include "books/ShopHeadingLayout.h"

namespace qv {

OrderReceiptReport::OrderReceiptReport(const OrderReceipt::Receipt& r)
    : Report(QStringLiteral("Visualizar Impressão")),
      items_({QStringLiteral("nome"), QStringLiteral("total")}) {
    RollLayout::paper(*this);
    const double width = page().contentWidth();
    for (const OrderReceipt::Receipt::Item& item : r.items)
        items_.append({item.nome, item.total});
    setRows(&items_);

    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop;
    auto& head = pageHeader(41.6);
    ShopHeadingLayout::logo(head, r.shop, {0, 0, width, ShopHeadingLayout::rollLogoHeight - 0.5});
    head.label(r.shop.fantasia, {0, 10, width, 3.5}).align(centre).bold();
    ShopHeadingLayout::rollShopLines(head, 14, r.shop);
    head.label(QStringLiteral("VENDA Nº :"), {0, 22, 15, 3.5});
    head.label(QString::number(r.pedido), {15, 22, 30, 3.5}).name(QStringLiteral("pedido"));
    head.label(QStringLiteral("Data:"), {45, 22, 8, 3.5});
    head.label(r.data.toString(QStringLiteral("dd/MM/yyyy")), {53, 22, 20, 3.5});
    head.line({0, 26.5}, {width, 26.5});
    RollLayout::clientLines(head, 28, r.clienteNome, {r.clienteCnpj, r.clienteCpf}, r.clienteFone);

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
