#include "sales/SaleReceiptReport.h"
#include "platform/locale/NumberFormat.h"

#include <algorithm>

namespace qv {

SaleReceiptReport::SaleReceiptReport(const SaleReceipt& r)
    : Report(QStringLiteral("Visualizar Impressão")),
      items_({QStringLiteral("nome"), QStringLiteral("unit"), QStringLiteral("qtd"),
              QStringLiteral("total")}) {
    page() = PageSetup::roll(80).margins(5, 5, 5, 2);
    defaultFont() = ReportFont::arial(7);
    const double width = page().contentWidth();
    for (const SaleReceipt::Item& item : r.items)
        items_.append({item.nome, item.unit, FloatToStr(item.qtd), item.total});
    setRows(&items_);

    // The top of the header is left for the shop's printed logo.
    auto& head = pageHeader(37.6);
    head.label(r.endereco, {0, 10, width, 3.5}).align(Qt::AlignHCenter | Qt::AlignTop);
    head.label(QStringLiteral("CNPJ:"), {0, 14, 10, 3.5});
    head.label(r.cnpj, {10, 14, width - 10, 3.5});
    head.label(QStringLiteral("VENDA Nº :"), {0, 18, 15, 3.5});
    head.label(r.vendaI, {15, 18, 30, 3.5}).name(QStringLiteral("vendaI"));
    head.label(QStringLiteral("Data:"), {45, 18, 8, 3.5});
    head.label(r.data.toString(QStringLiteral("dd/MM/yyyy")), {53, 18, 20, 3.5});
    head.line({0, 22.5}, {width, 22.5});
    head.label(QStringLiteral("Cliente"), {0, 24, 12, 3.5});
    head.label(QStringLiteral(":"), {12, 24, 2, 3.5});
    head.label(r.clienteNome, {14, 24, width - 14, 3.5}).clip();
    head.label(QStringLiteral("CNPJ/CPF"), {0, 28, 12, 3.5});
    head.label(QStringLiteral(":"), {12, 28, 2, 3.5});
    // A client has one of the two: both print at the same place.
    head.label(r.clienteCnpj, {14, 27.5, 40, 4}).fontSize(9);
    head.label(r.clienteCpf, {14, 27.5, 40, 4}).fontSize(9);
    head.label(QStringLiteral("Fone:"), {0, 32.5, 12, 3.5});
    head.label(r.clienteFone, {14, 32.5, 40, 3.5});

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    auto& heads = columnHeader(5.3);
    heads.line({0, 0.3}, {width, 0.3});
    heads.label(QStringLiteral("Item"), {0, 1, 30, 3.5});
    heads.label(QStringLiteral("Unit."), {34, 1, 14, 3.5}).align(right);
    heads.label(QStringLiteral("Qtd"), {48, 1, 8, 3.5}).align(right);
    heads.label(QStringLiteral("Total"), {56, 1, width - 56, 3.5}).align(right);
    heads.line({0, 5}, {width, 5});

    auto& row = detail(4.5);
    row.field(QStringLiteral("nome"), {0, 0.5, 34, 3.5}).fontSize(6).clip();
    row.field(QStringLiteral("unit"), {34, 0.5, 14, 3.5})
        .fontSize(6)
        .mask(DisplayMask::money())
        .align(right);
    row.field(QStringLiteral("qtd"), {48, 0.5, 8, 3.5}).fontSize(6).align(right);
    row.field(QStringLiteral("total"), {56, 0.5, width - 56, 3.5})
        .fontSize(6)
        .mask(DisplayMask::money())
        .align(right);

    const double lines = static_cast<double>(r.paymentLines.size());
    auto& sum = summary(std::max(24.1, 1.0 + 4.0 * lines + 1.0));
    sum.line({0, 0.3}, {width, 0.3});
    double y = 1;
    for (const QString& line : r.paymentLines) {
        sum.label(line, {0, y, 34, 3.5}).name(QStringLiteral("pagamento")).clip();
        y += 4;
    }
    const QString money = QStringLiteral("#,##0.00");
    const std::pair<const char*, QString> totals[] = {
        {"Sub Total R$", FormatFloat(money, r.subtotal)},
        {"Desconto R$", FormatFloat(money, r.desconto)},
        {"Total R$", FormatFloat(money, r.total)},
        {"Valor Pago R$", r.paidText},
        {"Troco R$", r.changeText}};
    y = 1;
    for (const auto& [label, value] : totals) {
        sum.label(QString::fromUtf8(label), {35, y, 19, 3.5});
        sum.label(QStringLiteral(":"), {54, y, 2, 3.5});
        sum.label(value, {56, y, width - 56, 3.5}).align(right);
        y += 4;
    }
}

} // namespace qv
