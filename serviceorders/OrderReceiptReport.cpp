#include "serviceorders/OrderReceiptReport.h"
#include "platform/locale/NumberFormat.h"

#include <algorithm>

namespace qv {

OrderReceiptReport::OrderReceiptReport(const OrderReceipt::Receipt& r)
    : Report(QStringLiteral("Visualizar Impressão")),
      items_({QStringLiteral("nome"), QStringLiteral("total")}) {
    page() = PageSetup::roll(80).margins(5, 5, 5, 2);
    defaultFont() = ReportFont::arial(7);
    const double width = page().contentWidth();
    for (const OrderReceipt::Receipt::Item& item : r.items)
        items_.append({item.nome, item.total});
    setRows(&items_);

    // The top of the header is left for the shop's printed logo.
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop;
    auto& head = pageHeader(41.6);
    head.label(r.fantasia, {0, 10, width, 3.5}).align(centre).bold();
    head.label(r.endereco, {0, 14, width, 3.5}).align(centre);
    head.label(QStringLiteral("CNPJ:"), {0, 18, 10, 3.5});
    head.label(r.cnpj, {10, 18, width - 10, 3.5});
    head.label(QStringLiteral("VENDA Nº :"), {0, 22, 15, 3.5});
    head.label(QString::number(r.pedido), {15, 22, 30, 3.5}).name(QStringLiteral("pedido"));
    head.label(QStringLiteral("Data:"), {45, 22, 8, 3.5});
    head.label(r.data.toString(QStringLiteral("dd/MM/yyyy")), {53, 22, 20, 3.5});
    head.line({0, 26.5}, {width, 26.5});
    head.label(QStringLiteral("Cliente"), {0, 28, 12, 3.5});
    head.label(QStringLiteral(":"), {12, 28, 2, 3.5});
    head.label(r.clienteNome, {14, 28, width - 14, 3.5}).clip();
    head.label(QStringLiteral("CNPJ/CPF"), {0, 32, 12, 3.5});
    head.label(QStringLiteral(":"), {12, 32, 2, 3.5});
    // A client has one of the two: both print at the same place.
    head.label(r.clienteCnpj, {14, 31.5, 40, 4}).fontSize(9);
    head.label(r.clienteCpf, {14, 31.5, 40, 4}).fontSize(9);
    head.label(QStringLiteral("Fone:"), {0, 36.5, 12, 3.5});
    head.label(r.clienteFone, {14, 36.5, 40, 3.5});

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

    const double lines = static_cast<double>(r.memo.size());
    auto& sum = summary(std::max(21.0, 1.0 + 4.0 * lines + 1.0));
    sum.line({0, 0.3}, {width, 0.3});
    double y = 1;
    for (const QString& line : r.memo) {
        sum.label(line, {0, y, 34, 3.5}).name(QStringLiteral("pagamento")).clip();
        y += 4;
    }
    const std::pair<const char*, QString> totals[] = {{"Sub Total R$", r.subtotalText},
                                                      {"Desconto R$", r.descontoText},
                                                      {"Total R$", r.totalText},
                                                      {"Valor Pago R$", r.pagoText},
                                                      {"Troco R$", r.trocoText}};
    y = 1;
    for (const auto& [label, value] : totals) {
        sum.label(QString::fromUtf8(label), {35, y, 19, 3.5});
        sum.label(QStringLiteral(":"), {54, y, 2, 3.5});
        sum.label(value, {56, y, width - 56, 3.5}).align(right);
        y += 4;
    }
}

} // namespace qv
