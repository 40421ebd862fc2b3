/*
 * Lays out an ABC curve as a printed listing. The constructor does all the work: it copies the
 * curve's rows into a table the report owns, then walks one list of columns that places each
 * title, detail field and grand total at the same x. Products and services share this layout and
 * differ in the first column's width, one title and the extra cost column.
 */
#include "treasury/AbcCurveReport.h"
#include "treasury/ListingHeadingLayout.h"

namespace qv {
namespace {

// An absent number becomes an invalid QVariant rather than 0, so that no value stays distinct from
// a true zero.
QVariant optional(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant();
}

} // namespace

AbcCurveReport::AbcCurveReport(Kind kind, const AbcCurves::Curve& curve, const CompanyHeading& shop)
    : Report(kind == Kind::Products ? QStringLiteral("Produtos - Curva ABC")
                                    : QStringLiteral("Serviços - Curva ABC")),
      rows_({QStringLiteral("nome"), QStringLiteral("und"), QStringLiteral("QTD"),
             QStringLiteral("Total"), QStringLiteral("PrecoMedio"), QStringLiteral("CustoTotal"),
             QStringLiteral("Lucratividade")}) {
    // The values go in by position and have to follow the order of the field names given to rows_
    // above.
    for (const AbcCurves::Row& r : curve.rows)
        rows_.append({r.nome, r.und, r.QTD, r.Total, optional(r.PrecoMedio), optional(r.CustoTotal),
                      optional(r.Lucratividade)});
    setRows(&rows_);
    auto& head = ListingHeadingLayout::page(*this, shop, curve.title, false);
    const double width = page().contentWidth();
    const bool products = kind == Kind::Products;
    const DisplayMask money = DisplayMask::money();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;

    auto& row = detail(5);
    auto& total = summary(8);
    total.line({0, 0.5}, {width, 0.5});
    total.label(QStringLiteral("Total Geral . . . :"), {0, 1.5, 40, 5}).bold();

    struct Column {
        const char* head;
        const char* field;
        double w;
        std::optional<DisplayMask> mask;
        bool summed;
    };
    // A column marked as summed must also carry a mask, since the totals below dereference it. For
    // products the name gives up 20 of its width to the cost column: with the gaps of 2 the
    // columns end at 188, and at 182 for services.
    std::vector<Column> columns = {
        {"Nome do Produto", "nome", products ? 60.0 : 80.0, std::nullopt, false},
        {"Preço Médio", "PrecoMedio", 22, money, false},
        {products ? "Valor Total" : "Vlr. Total", "Total", 24, money, true},
        {"UND", "und", 10, std::nullopt, false},
        {"QTD", "QTD", 18, DisplayMask::number(QStringLiteral("0.00")), true},
        {"Lucro %", "Lucratividade", 18, money, false}};
    if (products)
        columns.push_back({"Custo Total", "CustoTotal", 24, money, true});
    double x = 0;
    for (const Column& c : columns) {
        const QString field = QString::fromLatin1(c.field);
        // The unit sits centred between the amounts around it.
        const Qt::Alignment a = c.mask                          ? right
                                : field == QLatin1String("und") ? Qt::AlignHCenter | Qt::AlignTop
                                                                : Qt::AlignLeft | Qt::AlignTop;
        head.label(QString::fromUtf8(c.head), {x, ListingHeadingLayout::columnTitlesTop, c.w, 5})
            .bold()
            .align(a);
        auto& e = row.field(field, {x, 0, c.w, 5}).align(a).clip();
        if (c.mask)
            e.mask(*c.mask);
        if (c.summed)
            total.sum(field, {x, 1.5, c.w, 5}).mask(*c.mask).align(a).bold();
        x += c.w + 2;
    }
}

} // namespace qv
