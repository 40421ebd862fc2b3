/*
 * Lays out audit rows for print: the shop's heading on the page, a band for each run of rows with
 * the same operator and date, a line per row and the legend in the footer. The constructor does
 * all the work, tying bands to field names of the given query.
 */
#include "app/AuditTrailReport.h"
#include "books/ClosingLayout.h"
#include "books/ShopHeadingLayout.h"
#include "platform/report/ReportContext.h"

namespace qv {

const QString AuditTrailReport::Legend = QStringLiteral(
    "Lengeda: A - Alteração   |    B - Baixa   |   C - Cancelamento    |    E - Exclusão   |    "
    "I - Inclusão   |   R - Relatório");

AuditTrailReport::AuditTrailReport(const CompanyHeading& shop, const QString& title, Query& rows)
    : Report(title) {
    setRows(rows);
    ClosingLayout::pagePaper(*this, false);
    // The width is read after the paper is set, since the rules and the last column are measured
    // from it.
    const double w = page().contentWidth();
    auto& head = pageHeader(26);
    ShopHeadingLayout::page(head, shop, title, QString(), w);

    // The key joins both fields, so it changes when either operator or date does; rows with the
    // same pair must arrive together to share one band.
    auto& group = groupHeader(12, [](const ReportContext& c) {
        return QVariant(c.value(QStringLiteral("operador")).toString() + QLatin1Char('|') +
                        c.value(QStringLiteral("data")).toDate().toString(Qt::ISODate));
    });
    group.label(QStringLiteral("Operador(a):"), {0, 1, 22, 5}).bold();
    group.field(QStringLiteral("operador"), {22, 1, 60, 5}).bold();
    group.label(QStringLiteral("Data:"), {90, 1, 12, 5}).bold();
    group.field(QStringLiteral("data"), {102, 1, 25, 5}).mask(DisplayMask::date()).bold();

    struct Column {
        const char* caption;
        const char* field;
        double x, width;
    };
    // One table places both caption and value, which keeps them aligned. The fixed columns end at
    // 149 and the note takes the rest: a width of 190 leaves it 40.
    const Column columns[] = {
        {"Historico", "historico", 0, 78}, {"Valor", "valor", 79, 20},
        {"Hora", "hora", 101, 15},         {"Rotina", "rotina", 117, 24},
        {"Op.", "operacao", 142, 7},       {"Observação", "obs", 150, w - 150}};
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    auto& row = detail(4.5);
    for (const Column& c : columns) {
        const bool amount = QLatin1String(c.field) == QLatin1String("valor");
        auto& caption = group.label(QString::fromUtf8(c.caption), {c.x, 7, c.width, 4.5}).bold();
        auto& value = row.field(QString::fromLatin1(c.field), {c.x, 0, c.width, 4.5}).clip();
        if (amount) {
            caption.align(right);
            value.mask(DisplayMask::money()).align(right);
        }
    }
    group.line({0, 11.5}, {w, 11.5});

    auto& foot = pageFooter(8);
    foot.line({0, 1}, {w, 1});
    foot.label(Legend, {0, 2, w, 5}).fontSize(7).name(QStringLiteral("legend"));
}

} // namespace qv
