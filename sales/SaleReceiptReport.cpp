/*
 * Lays out a sale receipt on the roll from a filled SaleReceipt, without reading the database. The
 * constructor turns the items into rows, sets the paper, then adds the head, the item bands and
 * the payment summary. The static pieces work on whatever band, items or report they are given, so
 * other notes can use them too.
 */
#include "sales/SaleReceiptReport.h"
#include "books/RollLayout.h"
#include "books/ShopHeadingLayout.h"
#include "platform/locale/NumberFormat.h"

namespace qv {

namespace {
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignTop;

} // namespace

// The name takes the top 4 mm and the address lines start at 4.5, leaving half a millimetre
// between them.
void SaleReceiptReport::shopHeader(ReportBand& band, const CompanyHeading& shop) {
    band.label(shop.fantasia, {0, 0, RollLayout::width(), 4})
        .bold()
        .align(Qt::AlignHCenter | Qt::AlignTop);
    ShopHeadingLayout::rollShopLines(band, 4.5, shop);
}

// The column names here are the ones itemBands binds its fields to, so both must change together.
// The quantity goes in as text, printed as it stands, while the price and total stay numbers for
// the money mask.
TableRows SaleReceiptReport::itemRows(const std::vector<SaleReceipt::Item>& items) {
    TableRows rows({QStringLiteral("nome"), QStringLiteral("unit"), QStringLiteral("qtd"),
                    QStringLiteral("total")});
    for (const SaleReceipt::Item& item : items)
        rows.append({item.nome, item.unit, FloatToStr(item.qtd), item.total});
    return rows;
}

// Header labels and detail fields share their left edges and widths: price from 34 to 48, quantity
// from 48 to 56, total from 56 to the right margin. Moving a column means changing both. The paper
// must be set beforehand, since the width is read from the page.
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
    // A name longer than its column goes on below; the row grows with it.
    row.memoField(QStringLiteral("nome"), {0, 0.5, 33.5, 3.5}).fontSize(6);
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

// The rows are built before the body runs and kept as a member, because the report is given their
// address.
SaleReceiptReport::SaleReceiptReport(const SaleReceipt& r)
    : Report(QStringLiteral("Visualizar Impressão")), items_(itemRows(r.items)) {
    RollLayout::paper(*this);
    setRows(&items_);

    // The seller, its name and whole address, over the sale and its client.
    RollLayout::receiptHead(*this, r.shop,
                            {r.vendaI,
                             QStringLiteral("vendaI"),
                             r.data,
                             r.clienteNome,
                             {r.clienteCnpj, r.clienteCpf},
                             r.clienteFone});

    itemBands(*this);

    // The three totals are formatted here, but the paid and change texts print exactly as they
    // were handed over.
    RollLayout::paymentSummary(*this, r.paymentLines,
                               {{QStringLiteral("Sub Total R$"), FormatMoney(r.subtotal)},
                                {QStringLiteral("Desconto R$"), FormatMoney(r.desconto)},
                                {QStringLiteral("Total R$"), FormatMoney(r.total)},
                                {QStringLiteral("Valor Pago R$"), r.paidText},
                                {QStringLiteral("Troco R$"), r.changeText}},
                               24.1);
}

} // namespace qv
