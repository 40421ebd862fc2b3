/*
 * Lays the billing map out as a printed listing. The constructor copies the days into the report's
 * rows, then sets up a heading, a detail band and a summary band. A single column table drives all
 * three, so a column's title, values and total share one horizontal position.
 */
#include "treasury/BillingMapReport.h"
#include "treasury/ListingHeadingLayout.h"

namespace qv {

BillingMapReport::BillingMapReport(const BillingMap::Result& map, const CompanyHeading& shop)
    : Report(QStringLiteral("Mapa Faturamento")),
      rows_({QStringLiteral("data"), QStringLiteral("avista"), QStringLiteral("aprazo"),
             QStringLiteral("acumulado")}) {
    for (const BillingMap::Day& d : map.days)
        rows_.append({d.data, d.avista, d.aprazo, d.acumulado});
    // The rows are a member, so the address passed here lasts as long as the report.
    setRows(&rows_);
    auto& head = ListingHeadingLayout::page(*this, shop, map.title, true);
    const double width = page().contentWidth();
    const DisplayMask money = DisplayMask::money();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    // The day's total is not stored in the rows; the detail line and the month's sum both compute
    // it from here.
    const auto dayTotal = [](const ReportContext& c) {
        return QVariant(c.value(QStringLiteral("avista")).toDouble() +
                        c.value(QStringLiteral("aprazo")).toDouble());
    };

    auto& row = detail(5);
    auto& total = summary(8);
    total.line({0, 0.5}, {width, 0.5});
    total.label(QStringLiteral("Totais . . . :"), {0, 1.5, 30, 5}).bold();

    head.label(QStringLiteral("Data"), {0, ListingHeadingLayout::columnTitlesTop, 25, 5}).bold();
    row.field(QStringLiteral("data"), {0, 0, 25, 5}).mask(DisplayMask::date());
    const auto column = [](const char* name) {
        return [column = QString::fromLatin1(name)](const ReportContext& c) {
            return c.value(column);
        };
    };
    struct Column {
        const char* head;
        ReportElement::ValueFn value;
        // False for the running total, whose values already include the earlier days: 100 then 150
        // would add up to 250 in a month of 150.
        bool summed;
    };
    const Column columns[] = {{"À Vista", column("avista"), true},
                              {"À Prazo", column("aprazo"), true},
                              {"Acumulado", column("acumulado"), false},
                              {"Total", dayTotal, true}};
    // With a gap of 4 the columns start at 30, 68, 106 and 144, and the last ends at 178.
    const double w = 34;
    double x = 30;
    for (const Column& c : columns) {
        head.label(QString::fromUtf8(c.head), {x, ListingHeadingLayout::columnTitlesTop, w, 5})
            .bold()
            .align(right);
        row.expression(c.value, {x, 0, w, 5}).mask(money).align(right);
        if (c.summed)
            total.sum(c.value, {x, 1.5, w, 5}).mask(money).align(right).bold();
        x += w + 4;
    }
}

} // namespace qv
