/*
 * Lays out the voucher as one fixed detail band that fills an A4 page, so each row of the query
 * prints on its own page. The constructor only declares the boxes, captions and fields; the
 * lambdas run later, against the row being printed. They pass raw columns to the static helpers of
 * PaymentVoucher, so the wording is decided there. Positions are absolute within the band, which
 * means that moving a rule also calls for moving the texts placed against it.
 */
#include "payables/PaymentVoucherReport.h"
#include "payables/PaymentVoucher.h"
#include "platform/report/ReportContext.h"

namespace qv {

namespace {
// A null or unreadable date prints as an empty text, so an unpaid title leaves its payment date
// blank.
QVariant dateText(const ReportContext& c, const char* column) {
    const QDate d = c.value(QLatin1String(column)).toDate();
    return d.isValid() ? QVariant(d.toString(QStringLiteral("dd/MM/yyyy"))) : QVariant(QString());
}
} // namespace

PaymentVoucherReport::PaymentVoucherReport(Query& rows, const QString& issuer)
    : Report(QStringLiteral("Autorização de Pagamento")) {
    setRows(rows);
    page() = PageSetup::a4().margins(10);
    defaultFont() = ReportFont::arial(10);
    // The page keeps 297 - 2 x 10 = 277 mm between its margins; a band of 276 fits once and leaves
    // no room for a second title. The frame below ends at 45.5 + 229.7 = 275.2, still inside the
    // band.
    auto& b = detail(276);
    b.label(QStringLiteral("AUTORIZAÇÃO DE PAGAMENTO"), {0, 36, 187, 7})
        .fontSize(14)
        .bold()
        .align(Qt::AlignHCenter | Qt::AlignTop);
    b.box({0, 45.5, 188.6, 229.7});
    b.label(QStringLiteral("VENCIMENTO"), {3.4, 46.6, 60, 5}).bold();
    b.label(QStringLiteral("DATA DO PAGAMENTO"), {69.1, 46.6, 60, 5}).bold();
    b.label(QStringLiteral("NÚMERO"), {134.7, 46.6, 50, 5}).bold();
    b.line({66.1, 45.5}, {66.1, 59});
    // This rule runs on through the payee and issuer rows, while the one at 66.1 stops at 59
    // because those rows have two columns, not three.
    b.line({130.2, 45.5}, {130.2, 87});
    b.expression([](const ReportContext& c) { return dateText(c, "vencto"); }, {24.6, 52.9, 40, 5})
        .fontSize(11)
        .bold();
    b.expression([](const ReportContext& c) { return dateText(c, "pgto"); }, {88.1, 52.9, 40, 5})
        .fontSize(11)
        .bold();
    b.field(QStringLiteral("doc"), {134.7, 52.9, 50, 5}).fontSize(11).bold();
    b.line({0, 59}, {188.6, 59});
    b.line({0, 73}, {188.6, 73});
    b.label(QStringLiteral("FAVORECIDO"), {3.4, 60.3, 60, 5}).bold();
    b.label(QStringLiteral("CPF/CNPJ"), {134.7, 60.3, 50, 5}).bold();
    b.field(QStringLiteral("nome"), {3.4, 66.4, 123.8, 5}).fontSize(11).bold();
    // The supplier's kind picks which of the two numbers is shown, so all three columns must be in
    // the query.
    b.expression(
         [](const ReportContext& c) {
             return QVariant(PaymentVoucher::documentOf(c.value(QStringLiteral("tipo")).toString(),
                                                        c.value(QStringLiteral("cpf")),
                                                        c.value(QStringLiteral("cnpj"))));
         },
         {134.7, 66.4, 50, 5})
        .fontSize(11)
        .bold()
        .name(QStringLiteral("QRCNPJ"));
    b.label(QStringLiteral("EMITENTE"), {3.4, 74.1, 60, 5}).bold();
    b.label(QStringLiteral("DATA / AUTORIZAÇÃO"), {134.7, 74.1, 50, 5}).bold();
    // The issuer is a fixed label, the same on every page, unlike the row's own fields around it.
    b.label(issuer, {3.4, 81, 120, 5}).fontSize(11).bold().name(QStringLiteral("QREMITENTE"));
    b.expression([](const ReportContext& c) { return dateText(c, "pgto"); }, {134.7, 81, 40, 5})
        .fontSize(11)
        .bold();
    b.line({0, 86.3}, {188.6, 86.3});
    b.label(QStringLiteral("DISCRIMINAÇÃO / OBSERVAÇÃO"), {3.4, 88.9, 100, 5}).bold();
    b.expression(
         [](const ReportContext& c) {
             // The prefix prints even when the title has no remark.
             return QVariant(QStringLiteral("REF: ") + c.value(QStringLiteral("obs")).toString());
         },
         {3.4, 95, 183, 5})
        .fontSize(11);
    b.line({0, 100.5}, {188.6, 100.5});
    b.line({0, 117.7}, {188.6, 117.7});
    // These rules cut the payment row into five cells. The centred fields below start at a rule
    // and span its whole cell, e.g. 63.5 to 110.6 gives the width 47.1, so a rule and its field
    // change together.
    for (double x : {29.1, 63.5, 110.6, 149.2})
        b.line({x, 100.5}, {x, 117.7});
    b.label(QStringLiteral("BANCO"), {33.1, 101.9, 28, 5}).bold();
    b.label(QStringLiteral("AG / CONTA-CORRENTE"), {66.9, 101.9, 42, 5}).bold();
    b.label(QStringLiteral("Nº DO DOCUMENTO"), {113.5, 101.9, 35, 5}).bold();
    b.label(QStringLiteral("DATA DO"), {151.6, 101.9, 35, 5}).bold();
    b.label(QStringLiteral("LANÇAMENTO"), {151.6, 105.5, 35, 5}).bold();
    b.label(QStringLiteral("PAGAMENTO"), {3.4, 109, 25, 5}).bold();
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop;
    b.field(QStringLiteral("conta"), {29.1, 111.1, 34.4, 5}).bold().align(centre);
    b.field(QStringLiteral("AgenciaCC"), {63.5, 111.1, 47.1, 5}).bold().align(centre);
    b.field(QStringLiteral("docorigem"), {110.6, 111.1, 38.6, 5}).bold().align(centre);
    b.expression([](const ReportContext& c) { return dateText(c, "pgto"); },
                 {149.2, 111.1, 39.4, 5})
        .bold()
        .align(centre);
    // Splits the lower part in two: amount and means of payment on the left, the space under the
    // deposit slip caption on the right.
    b.line({90, 117.7}, {90, 247.6});
    // The amount in words can be long, so it gets a memo 11.4 high; it ends at 131.5, just above
    // the payment sentence at 132.8.
    b.memo(
         [](const ReportContext& c) {
             return QVariant(PaymentVoucher::amountLine(c.value(QStringLiteral("valorpago"))));
         },
         {1.3, 120.1, 87.3, 11.4})
        .bold()
        .name(QStringLiteral("QRVALOR"));
    b.expression(
         [](const ReportContext& c) {
             // A code outside the known list gives an empty text, and the line stays blank.
             return QVariant(
                 PaymentVoucher::paymentSentence(c.value(QStringLiteral("pagtoem")).toString()));
         },
         {1.3, 132.8, 87.3, 6})
        .fontSize(12)
        .bold()
        .align(centre)
        .name(QStringLiteral("qrpagamentoem"));
    b.label(QStringLiteral("Comprovante de Depósito"), {117.7, 175.9, 60, 5}).bold();
    b.line({0, 247.7}, {188.6, 247.7});
    b.line({0, 253.3}, {188.6, 253.3});
    b.label(QStringLiteral("ASSINATURA / DIRETOR:"), {1.3, 254, 60, 5}).bold();
    b.line({42.9, 267.5}, {151.1, 267.5});
    b.label(QStringLiteral("DIRETOR"), {72.5, 269.6, 60, 5});
}

} // namespace qv
