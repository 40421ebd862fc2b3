/*
 * Copies the curve into a table held by the report and lays out the bands in the constructor. No
 * total is computed here: sub-totals and grand totals are sum fields placed over the `qtd` and
 * `total` columns. The `analytic` flag picks the detail column, its heading and whether the
 * technician group exists. Rows keep the order of `curve.rows`, as nothing here sorts them.
 */
#include "treasury/TechnicianCurveReport.h"
#include "books/RollLayout.h"
#include "books/ShopHeadingLayout.h"

namespace qv {

TechnicianCurveReport::TechnicianCurveReport(const AbcCurves::TechnicianCurve& curve, bool analytic,
                                             const CompanyHeading& shop)
    : Report(QStringLiteral("Técnicos - Curva ABC")),
      rows_({QStringLiteral("nometec"), QStringLiteral("nome"), QStringLiteral("qtd"),
             QStringLiteral("total")}) {
    for (const AbcCurves::TechnicianRow& r : curve.rows)
        rows_.append({r.nometec, r.nome, r.qtd, r.total});
    // The report receives the table's address, so `rows_` is a member and not a local of the
    // constructor.
    setRows(&rows_);
    RollLayout::paper(*this);
    const double width = RollLayout::width();
    const DisplayMask money = DisplayMask::money();
    const DisplayMask quantity = DisplayMask::number(QStringLiteral("0.00"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    // Quantity is 16 wide from width - 40 and so ends at width - 24, leaving a gap of 2 before the
    // total, which runs to the right edge.
    const double qx = width - 40, tx = width - 22;

    // The shop heading varies in height, so the column titles and their rule hang from `top`; the
    // extra 6 makes room for both.
    const double top = ShopHeadingLayout::rollHeight(shop);
    auto& head = pageHeader(top + 6);
    ShopHeadingLayout::roll(head, shop, curve.title, QString(), width);
    head.label(QString::fromUtf8(analytic ? "Serviço" : "Técnico"), {0, top, qx, 4}).bold();
    head.label(QStringLiteral("QTD"), {qx, top, 16, 4}).bold().align(right);
    head.label(QStringLiteral("Total"), {tx, top, 22, 4}).bold().align(right);
    head.line({0, top + 5}, {width, top + 5});

    auto& row = detail(4);
    row.field(analytic ? QStringLiteral("nome") : QStringLiteral("nometec"), {0, 0, qx, 4}).clip();
    row.field(QStringLiteral("qtd"), {qx, 0, 16, 4}).mask(quantity).align(right);
    row.field(QStringLiteral("total"), {tx, 0, 22, 4}).mask(money).align(right);
    // Shared by sub-total and summary so that both sit under the detail columns; only the height
    // in the band differs.
    const auto sums = [&](ReportBand& band, double y) {
        band.sum(QStringLiteral("qtd"), {qx, y, 16, 4}).mask(quantity).align(right).bold();
        band.sum(QStringLiteral("total"), {tx, y, 22, 4}).mask(money).align(right).bold();
    };
    if (analytic) {
        auto& group = groupHeader(5, QStringLiteral("nometec"));
        group
            .expression(
                [](const ReportContext& c) {
                    return QVariant(QStringLiteral("Técnico:") +
                                    c.value(QStringLiteral("nometec")).toString());
                },
                {0, 0.5, width, 4})
            .bold();
        auto& sub = groupFooter(group, 5);
        sub.label(QStringLiteral("Sub-Total"), {0, 0.5, qx, 4}).bold();
        sums(sub, 0.5);
    }
    auto& total = summary(6);
    total.line({0, 0.5}, {width, 0.5});
    total
        .label(analytic ? QStringLiteral("Total Geral") : QStringLiteral("Total R$ :"),
               {0, 1.5, qx, 4})
        .bold();
    sums(total, 1.5);
}

} // namespace qv
