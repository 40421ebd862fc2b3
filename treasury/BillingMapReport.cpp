#include "treasury/BillingMapReport.h"
#include "books/ClosingLayout.h"
#include "books/ShopHeadingLayout.h"

namespace qv {

BillingMapReport::BillingMapReport(const BillingMap::Result& map, const CompanyHeading& shop)
    : Report(QStringLiteral("Mapa Faturamento")),
      rows_({QStringLiteral("data"), QStringLiteral("avista"), QStringLiteral("aprazo"),
             QStringLiteral("acumulado")}) {
    for (const BillingMap::Day& d : map.days)
        rows_.append({d.data, d.avista, d.aprazo, d.acumulado});
    setRows(&rows_);
    ClosingLayout::pagePaper(*this, true);
    defaultFont() = ReportFont::arial(9);
    const double width = page().contentWidth();
    const DisplayMask money = DisplayMask::money();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    const auto dayTotal = [](const ReportContext& c) {
        return QVariant(c.value(QStringLiteral("avista")).toDouble() +
                        c.value(QStringLiteral("aprazo")).toDouble());
    };

    auto& head = pageHeader(34);
    ShopHeadingLayout::page(head, shop, map.title, QString(), width);
    head.line({0, 26}, {width, 26});
    head.line({0, 33}, {width, 33});
    auto& row = detail(5);
    auto& total = summary(8);
    total.line({0, 0.5}, {width, 0.5});
    total.label(QStringLiteral("Totais . . . :"), {0, 1.5, 30, 5}).bold();

    head.label(QStringLiteral("Data"), {0, 27.5, 25, 5}).bold();
    row.field(QStringLiteral("data"), {0, 0, 25, 5}).mask(DisplayMask::date());
    const auto column = [](const char* name) {
        return [column = QString::fromLatin1(name)](const ReportContext& c) {
            return c.value(column);
        };
    };
    struct Column {
        const char* head;
        ReportElement::ValueFn value;
        bool summed;
    };
    const Column columns[] = {{"À Vista", column("avista"), true},
                              {"À Prazo", column("aprazo"), true},
                              {"Acumulado", column("acumulado"), false},
                              {"Total", dayTotal, true}};
    const double w = 34;
    double x = 30;
    for (const Column& c : columns) {
        head.label(QString::fromUtf8(c.head), {x, 27.5, w, 5}).bold().align(right);
        row.expression(c.value, {x, 0, w, 5}).mask(money).align(right);
        if (c.summed)
            total.sum(c.value, {x, 1.5, w, 5}).mask(money).align(right).bold();
        x += w + 4;
    }
    ClosingLayout::footer(*this, width, QStringLiteral("QUORVIN"));
}

} // namespace qv
