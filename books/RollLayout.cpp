/*
 * Places, in millimetres, the labels, rules and texts shared by the receipts on 80 mm paper.
 * `paper` gives a report its page and font, and the drawing methods fill bands using the width of
 * that same page. The seller's block varies in height with the shop's data, so receiptHead
 * measures it first and hangs everything else below it.
 */
#include "books/RollLayout.h"
#include "books/ShopHeadingLayout.h"
#include "platform/report/Report.h"

#include <algorithm>

namespace qv {

namespace {
// Both the paper and the width come from here, so a changed margin moves them together. The
// printable width is 80 - 5 - 2 = 73 mm.
PageSetup rollPage() {
    return PageSetup::roll(80).margins(5, 5, 5, 2);
}
} // namespace

QString RollLayout::shownDocument(const QString& number) {
    // Only digits are counted, so separators already in the text do not affect which mask is
    // chosen. Any text with 11 digits is taken for a CPF.
    qsizetype digits = 0;
    for (const QChar c : number)
        digits += c.isDigit() ? 1 : 0;
    if (digits == 14)
        return DisplayMask::cnpj().apply(number);
    if (digits == 11)
        return DisplayMask::cpf().apply(number);
    return number;
}

void RollLayout::paper(Report& report) {
    report.page() = rollPage();
    report.defaultFont() = ReportFont::arial(7);
}

double RollLayout::width() {
    return rollPage().contentWidth();
}

void RollLayout::receiptHead(Report& report, const CompanyHeading& shop, const ReceiptHead& h) {
    const double w = width();
    const double y = ShopHeadingLayout::rollSellerHeight(shop) + 0.5;
    // The 20 mm hold the number line, the rule at 4.5 and the client's lines, which start at 6 and
    // end at 18.
    auto& head = report.pageHeader(y + 20);
    ShopHeadingLayout::rollSeller(head, 0, shop);
    head.label(QStringLiteral("VENDA Nº :"), {0, y, 15, 3.5});
    head.label(h.number, {15, y, 30, 3.5}).name(h.numberName);
    head.label(QStringLiteral("Data:"), {45, y, 8, 3.5});
    head.label(h.data.toString(QStringLiteral("dd/MM/yyyy")), {53, y, 20, 3.5});
    head.line({0, y + 4.5}, {w, y + 4.5});
    clientLines(head, y + 6, h.clienteNome, h.documents, h.clienteFone);
}

void RollLayout::clientLines(ReportBand& band, double y, const QString& nome,
                             const QStringList& documents, const QString& fone) {
    const double w = width();
    band.label(QStringLiteral("Cliente"), {0, y, 12, 3.5});
    band.label(QStringLiteral(":"), {12, y, 2, 3.5});
    band.label(nome, {14, y, w - 14, 3.5}).clip();
    band.label(QStringLiteral("CNPJ/CPF"), {0, y + 4, 12, 3.5});
    band.label(QStringLiteral(":"), {12, y + 4, 2, 3.5});
    // The client has one of the two: they print one over the other, in
    // the roll's type as the lines around them.
    for (const QString& document : documents)
        band.label(shownDocument(document), {14, y + 4, w - 14, 3.5}).clip();
    band.label(QStringLiteral("Fone:"), {0, y + 8.5, 12, 3.5});
    band.label(fone, {14, y + 8.5, 40, 3.5});
}

void RollLayout::totalLine(ReportBand& band, double y, const QString& label, const QString& value) {
    const double w = width();
    // The label starts at 35 mm, just clear of the 34 mm payment column of paymentSummary; the
    // value has the last 17 mm.
    band.label(label, {35, y, 19, 3.5});
    band.label(QStringLiteral(":"), {54, y, 2, 3.5});
    band.label(value, {56, y, w - 56, 3.5}).align(Qt::AlignRight | Qt::AlignTop);
}

void RollLayout::paymentSummary(Report& report, const QStringList& payments,
                                const std::vector<std::pair<QString, QString>>& totals,
                                double minHeight) {
    const double lines = static_cast<double>(payments.size());
    // Three payments need 1 + 12 + 1 = 14 mm, unless `minHeight` is more. The totals are not
    // counted: four of them end at 16.5 mm, so a caller with more totals than payments must ask
    // for the room through `minHeight`.
    auto& sum = report.summary(std::max(minHeight, 1.0 + 4.0 * lines + 1.0));
    sum.line({0, 0.3}, {width(), 0.3});
    // A payment line longer than its column ("CARTÃO DE CRÉDITO - 300,00")
    // goes on to the next line rather than being cut.
    if (!payments.isEmpty())
        sum.memo([text = payments.join(QLatin1Char('\n'))](
                     const ReportContext&) { return QVariant(text); },
                 {0, 1, 34, 3.5})
            .name(QStringLiteral("pagamento"));
    // The totals start level with the first payment.
    double y = 1;
    for (const auto& [label, value] : totals) {
        totalLine(sum, y, label, value);
        y += 4;
    }
}

} // namespace qv
