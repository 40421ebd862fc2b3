/*
 * Lays the eight rows of the map out as a printed page. The constructor copies them into a table
 * the report reads by column name, then declares the bands: titles in the page header, one line
 * per row, a sub-total per TipoI and a grand total. The three money columns share one loop, so a
 * title, its figures and both sums stay aligned.
 */
#include "treasury/DisbursementMapReport.h"
#include "treasury/ListingHeadingLayout.h"

namespace qv {

DisbursementMapReport::DisbursementMapReport(const DisbursementMap::Rows& map,
                                             const CompanyHeading& shop)
    : Report(QStringLiteral("Relatório - Recebimento")),
      rows_({QStringLiteral("TipoI"), QStringLiteral("tipo"), QStringLiteral("texto"),
             QStringLiteral("vlrreceber"), QStringLiteral("vlrpagar")}) {
    // The values follow the column names given to rows_, with TipoI ahead of tipo, the reverse of
    // their order in Row.
    for (const DisbursementMap::Row& r : map)
        rows_.append({r.TipoI, r.tipo, r.texto, r.VlrReceber, r.VlrPagar});
    // The report gets the address of the member, not of a local, so the rows are still there when
    // it is rendered after the constructor.
    setRows(&rows_);
    auto& head = ListingHeadingLayout::page(*this, shop, DisbursementMap::title(), true);
    const double width = page().contentWidth();
    const DisplayMask money = DisplayMask::money();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;

    head.label(QStringLiteral("Período de Vencimento"),
               {0, ListingHeadingLayout::columnTitlesTop, 60, 5})
        .bold();
    // The group breaks when TipoI changes, so it relies on the map listing its four "A" rows
    // before its four "B" rows.
    auto& group = groupHeader(0, QStringLiteral("TipoI"));
    auto& row = detail(5);
    row.field(QStringLiteral("texto"), {0, 0, 60, 5}).clip();
    auto& sub = groupFooter(group, 7);
    sub.label(QStringLiteral("Sub-Total"), {0, 1, 60, 5}).bold();
    auto& total = summary(8);
    total.line({0, 0.5}, {width, 0.5});
    total.label(QStringLiteral("Total Geral"), {0, 1.5, 60, 5}).bold();

    // The name is captured by value because the returned function is called after this constructor
    // has ended.
    const auto column = [](const char* name) {
        return [column = QString::fromLatin1(name)](const ReportContext& c) {
            return QVariant(c.value(column).toDouble());
        };
    };
    const auto result = [](const ReportContext& c) {
        return QVariant(c.value(QStringLiteral("vlrreceber")).toDouble() -
                        c.value(QStringLiteral("vlrpagar")).toDouble());
    };
    struct Column {
        const char* head;
        ReportElement::ValueFn value;
    };
    const Column columns[] = {{"Contas à Receber", column("vlrreceber")},
                              {"Contas à Pagar", column("vlrpagar")},
                              {"Resultado", result}};
    const double w = 38;
    // Each step is 38 wide plus a gap of 4: the columns start at 66, 108 and 150.
    double x = 66;
    for (const Column& c : columns) {
        head.label(QString::fromUtf8(c.head), {x, ListingHeadingLayout::columnTitlesTop, w, 5})
            .bold()
            .align(right);
        row.expression(c.value, {x, 0, w, 5}).mask(money).align(right);
        sub.sum(c.value, {x, 1, w, 5}).mask(money).align(right).bold();
        total.sum(c.value, {x, 1.5, w, 5}).mask(money).align(right).bold();
        x += w + 4;
    }
}

} // namespace qv
