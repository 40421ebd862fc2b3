#include "sales/SaleReceiptReport.h"
#include "platform/locale/NumberFormat.h"

#include <algorithm>

namespace qv {

namespace {
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignTop;

PageSetup rollPage() {
    return PageSetup::roll(80).margins(5, 5, 5, 2);
}
double rollWidth() {
    return rollPage().contentWidth();
}
} // namespace

void SaleReceiptReport::setUpRoll(Report& report) {
    report.page() = rollPage();
    report.defaultFont() = ReportFont::arial(7);
}

void SaleReceiptReport::shopLines(ReportBand& band, double y, const QString& endereco,
                                  const QString& cnpj) {
    const double width = rollWidth();
    band.label(endereco, {0, y, width, 3.5}).align(Qt::AlignHCenter | Qt::AlignTop);
    band.label(QStringLiteral("CNPJ:"), {0, y + 4, 10, 3.5});
    band.label(cnpj, {10, y + 4, width - 10, 3.5});
}

void SaleReceiptReport::shopHeader(ReportBand& band, const ShopHeading& shop) {
    band.label(shop.fantasia, {0, 0, rollWidth(), 4}).bold().align(Qt::AlignHCenter | Qt::AlignTop);
    shopLines(band, 4.5, shop.endereco, shop.cnpj);
}

void SaleReceiptReport::clientLines(ReportBand& band, double y, const QString& nome,
                                    const QStringList& documents, const QString& fone) {
    const double width = rollWidth();
    band.label(QStringLiteral("Cliente"), {0, y, 12, 3.5});
    band.label(QStringLiteral(":"), {12, y, 2, 3.5});
    band.label(nome, {14, y, width - 14, 3.5}).clip();
    band.label(QStringLiteral("CNPJ/CPF"), {0, y + 4, 12, 3.5});
    band.label(QStringLiteral(":"), {12, y + 4, 2, 3.5});
    for (const QString& document : documents)
        band.label(document, {14, y + 3.5, 40, 4}).fontSize(9);
    band.label(QStringLiteral("Fone:"), {0, y + 8.5, 12, 3.5});
    band.label(fone, {14, y + 8.5, 40, 3.5});
}

TableRows SaleReceiptReport::itemRows(const std::vector<SaleReceipt::Item>& items) {
    TableRows rows({QStringLiteral("nome"), QStringLiteral("unit"), QStringLiteral("qtd"),
                    QStringLiteral("total")});
    for (const SaleReceipt::Item& item : items)
        rows.append({item.nome, item.unit, FloatToStr(item.qtd), item.total});
    return rows;
}

void SaleReceiptReport::itemBands(Report& report) {
    const double width = report.page().contentWidth();
    auto& heads = report.columnHeader(5.3);
    heads.line({0, 0.3}, {width, 0.3});
    heads.label(QStringLiteral("Item"), {0, 1, 30, 3.5});
    heads.label(QStringLiteral("Unit."), {34, 1, 14, 3.5}).align(kRight);
    heads.label(QStringLiteral("Qtd"), {48, 1, 8, 3.5}).align(kRight);
    heads.label(QStringLiteral("Total"), {56, 1, width - 56, 3.5}).align(kRight);
    heads.line({0, 5}, {width, 5});

    auto& row = report.detail(4.5);
    row.field(QStringLiteral("nome"), {0, 0.5, 34, 3.5}).fontSize(6).clip();
    row.field(QStringLiteral("unit"), {34, 0.5, 14, 3.5})
        .fontSize(6)
        .mask(DisplayMask::money())
        .align(kRight);
    row.field(QStringLiteral("qtd"), {48, 0.5, 8, 3.5}).fontSize(6).align(kRight);
    row.field(QStringLiteral("total"), {56, 0.5, width - 56, 3.5})
        .fontSize(6)
        .mask(DisplayMask::money())
        .align(kRight);
}

void SaleReceiptReport::totalLine(ReportBand& band, double y, const QString& label,
                                  const QString& value) {
    const double width = rollWidth();
    band.label(label, {35, y, 19, 3.5});
    band.label(QStringLiteral(":"), {54, y, 2, 3.5});
    band.label(value, {56, y, width - 56, 3.5}).align(kRight);
}

SaleReceiptReport::SaleReceiptReport(const SaleReceipt& r)
    : Report(QStringLiteral("Visualizar Impressão")), items_(itemRows(r.items)) {
    setUpRoll(*this);
    const double width = page().contentWidth();
    setRows(&items_);

    // The top of the header is left for the shop's printed logo.
    auto& head = pageHeader(37.6);
    shopLines(head, 10, r.endereco, r.cnpj);
    head.label(QStringLiteral("VENDA Nº :"), {0, 18, 15, 3.5});
    head.label(r.vendaI, {15, 18, 30, 3.5}).name(QStringLiteral("vendaI"));
    head.label(QStringLiteral("Data:"), {45, 18, 8, 3.5});
    head.label(r.data.toString(QStringLiteral("dd/MM/yyyy")), {53, 18, 20, 3.5});
    head.line({0, 22.5}, {width, 22.5});
    clientLines(head, 24, r.clienteNome, {r.clienteCnpj, r.clienteCpf}, r.clienteFone);

    itemBands(*this);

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
        totalLine(sum, y, QString::fromUtf8(label), value);
        y += 4;
    }
}

} // namespace qv
