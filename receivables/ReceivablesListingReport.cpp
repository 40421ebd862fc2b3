/*
 * Lays out three printed versions of the receivables listing by describing bands and fields; no
 * row is read while the layout is built. The constructor sets the page, the font and the rows,
 * adds the common page header, and then one layout method adds its column heads, detail line and
 * totals. In each layout a local column table drives the heads and the detail fields, which keeps
 * them aligned. Fields are found by name, so the query passed in must supply the names used here.
 */
#include "receivables/ReceivablesListingReport.h"

namespace qv {
namespace {

// One printed column. `x` and `width` place both the heading and the value under it, so a column
// is moved in one place. `head` is decoded as UTF-8 because of its accents, `field` as Latin-1.
// `money` selects the money mask and, in the open-items and by-client layouts, also asks for a
// total.
struct Column {
    const char* head;
    const char* field;
    double x;
    double width;
    Qt::Alignment align;
    bool money;
};

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignTop;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignTop;

} // namespace

// The observations are moved into their member before the body runs, so the general layout can
// rely on them.
ReceivablesListingReport::ReceivablesListingReport(Layout layout, const QString& title,
                                                   const CompanyHeading& company, Query& rows,
                                                   QHash<int, QString> observations)
    : Report(title), company_(company), observations_(std::move(observations)) {
    // The page must be set up first: the header and every layout take their width from it, and a
    // later change of margins would not move what has been placed.
    page() = PageSetup::letter().margins(10);
    defaultFont() = ReportFont::arial(7);
    setRows(rows);
    header(title, page().contentWidth());
    switch (layout) {
    case Layout::OpenItems:
        openItems();
        break;
    case Layout::General:
        general();
        break;
    case Layout::ByClient:
        byClient();
        break;
    }
}

// The right-hand 45 units hold date, time and page number, 18 for the label and 27 for the value.
// The company lines and the title get what is left, so they cannot run into that block.
void ReceivablesListingReport::header(const QString& title, double width) {
    auto& h = pageHeader(26);
    h.label(company_.razaosocial, {0, 0, width - 45, 5}).bold().fontSize(10);
    h.label(company_.endereco, {0, 5, width - 45, 4});
    h.label(QStringLiteral("CNPJ:") + DisplayMask::cnpj().apply(company_.cnpj),
            {0, 9, width - 45, 4});
    h.label(title, {0, 14, width - 45, 6}).bold().fontSize(11).name(QStringLiteral("qrtitulo"));
    h.label(QStringLiteral("Data       :"), {width - 45, 0, 18, 4});
    h.date({width - 27, 0, 27, 4});
    h.label(QStringLiteral("Hora       :"), {width - 45, 5, 18, 4});
    h.time({width - 27, 5, 27, 4});
    h.label(QStringLiteral("Página    :"), {width - 45, 10, 18, 4});
    h.pageNumber({width - 27, 10, 27, 4});
}

// Columns follow each other with a gap of one unit and fill the line: Cliente ends at 45 and
// Documento starts at 46, while the last one ends at 180 + 16 = 196. Widening one means shifting
// those to its right.
void ReceivablesListingReport::openItems() {
    const double width = page().contentWidth();
    const Column cols[] = {
        {"Cliente", "nome", 0, 45, kLeft, false},
        {"Documento", "doc", 46, 18, kCentre, false},
        {"TP", "tipo", 65, 6, kCentre, false},
        {"Número", "N_numero", 72, 20, kRight, false},
        {"Emissão", "emissao", 93, 15, kCentre, false},
        {"Valor", "liquido", 109, 16, kRight, true},
        {"Vencto", "vencto", 126, 15, kCentre, false},
        {"Atraso", "atraso", 142, 9, kCentre, false},
        {"Juros", "juros1", 152, 13, kRight, true},
        {"Multa", "multa1", 166, 13, kRight, true},
        {"Vlr a Pagar", "valoratraso", 180, 16, kRight, true},
    };
    auto& heads = columnHeader(6);
    heads.line({0, 0}, {width, 0});
    auto& row = detail(4.5);
    auto& sum = summary(8);
    sum.label(QStringLiteral("Total Geral . . . :"), {0, 2, 40, 4}).bold();
    for (const Column& c : cols) {
        heads.label(QString::fromUtf8(c.head), {c.x, 1, c.width, 4}).bold().align(c.align);
        auto& e =
            row.field(QString::fromLatin1(c.field), {c.x, 0, c.width, 4}).align(c.align).clip();
        // A total starts 4 units left of its column and is 4 wider, which leaves room for a longer
        // number and keeps the right edge in line. Valor spans 109 to 125 and its total 105 to
        // 125.
        if (c.money) {
            e.mask(DisplayMask::money());
            if (QLatin1String(c.field) != QLatin1String("valorpago"))
                sum.sum(QString::fromLatin1(c.field), {c.x - 4, 2, c.width + 4, 4})
                    .mask(DisplayMask::money())
                    .align(kRight)
                    .bold();
        } else if (QLatin1String(c.field) == QLatin1String("emissao") ||
                   QLatin1String(c.field) == QLatin1String("vencto")) {
            e.mask(DisplayMask::date());
        }
    }
    heads.line({0, 5.5}, {width, 5.5});
}

// The observation is not a field of the query, so it is missing from the column table and placed
// by hand in the gap from 62 to 103, between Documento, which ends at 61, and Emissão, which
// starts at 104. Moving either neighbour means changing that gap too.
void ReceivablesListingReport::general() {
    const double width = page().contentWidth();
    auto& heads = columnHeader(6);
    heads.line({0, 0}, {width, 0});
    auto& row = detail(4.5);
    const Column cols[] = {
        {"Cliente", "nome", 0, 35, kLeft, false},
        {"TP", "tipo", 36, 6, kCentre, false},
        {"Documento", "doc", 43, 18, kCentre, false},
        {"Emissão", "emissao", 104, 15, kCentre, false},
        {"Valor", "liquido", 120, 17, kRight, true},
        {"Vencto", "vencto", 138, 15, kCentre, false},
        {"Vlr Pago", "valorpago", 154, 17, kRight, true},
        {"Pagto", "pgto", 172, 15, kCentre, false},
    };
    for (const Column& c : cols) {
        heads.label(QString::fromUtf8(c.head), {c.x, 1, c.width, 4}).bold().align(c.align);
        auto& e =
            row.field(QString::fromLatin1(c.field), {c.x, 0, c.width, 4}).align(c.align).clip();
        // The position tells dates from plain text: the columns from 100 on that are not money are
        // emissao, vencto and pgto. A text column placed there would get the date mask.
        if (c.money)
            e.mask(DisplayMask::money());
        else if (c.x >= 100)
            e.mask(DisplayMask::date());
    }
    heads.label(QStringLiteral("Observação"), {62, 1, 41, 4}).bold();
    // The lambda runs for a printed row and reads the member through `this`, so the report must
    // stay at the same address once built. A title without an entry prints blank.
    row.expression(
           [this](const ReportContext& c) {
               return QVariant(observations_.value(c.value(QStringLiteral("cod")).toInt()));
           },
           {62, 0, 41, 4})
        .clip()
        .name(QStringLiteral("obs"));
    heads.line({0, 5.5}, {width, 5.5});
    auto& sum = summary(8);
    sum.label(QStringLiteral("Total Geral . . . :"), {0, 2, 40, 4}).bold();
    // These two totals are placed by hand and end where their columns do: 116 + 21 = 137 = 120 +
    // 17, and 150 + 21 = 171 = 154 + 17. They must be moved along with the columns.
    sum.sum(QStringLiteral("liquido"), {116, 2, 21, 4}).mask(DisplayMask::money()).align(kRight);
    sum.sum(QStringLiteral("valorpago"), {150, 2, 21, 4}).mask(DisplayMask::money()).align(kRight);
}

void ReceivablesListingReport::byClient() {
    const double width = page().contentWidth();
    auto& heads = columnHeader(6);
    heads.box({0, 0.5, width, 5});
    const Column cols[] = {
        {"TP", "tipo", 1, 6, kCentre, false},
        {"Documento", "doc", 8, 20, kLeft, false},
        {"Nosso Número", "N_numero", 29, 25, kLeft, false},
        {"Emissão", "emissao", 55, 15, kCentre, false},
        {"Valor R$", "liquido", 71, 18, kRight, true},
        {"Vencto", "vencto", 90, 15, kCentre, false},
        {"Atraso", "atraso", 106, 10, kCentre, false},
        {"Juros R$", "juros1", 117, 18, kRight, true},
        {"Multa R$", "multa1", 136, 18, kRight, true},
        {"Valor Atraso", "valoratraso", 155, 20, kRight, true},
    };
    // The group is keyed on the client's name; the code is only printed beside it.
    auto& group = groupHeader(7, QStringLiteral("nome"));
    group.line({0, 0.5}, {width, 0.5});
    group.label(QStringLiteral("Nome do Cliente :"), {0, 1.5, 25, 4}).bold();
    group.field(QStringLiteral("cliente"), {26, 1.5, 12, 4});
    group.field(QStringLiteral("nome"), {39, 1.5, 120, 4}).bold();
    auto& row = detail(4.5);
    // The footer is tied to the group header, which therefore has to be created before it.
    auto& foot = groupFooter(group, 6);
    foot.label(QStringLiteral("Sub-Total"), {0, 1, 30, 4}).bold();
    auto& sum = summary(8);
    sum.label(QStringLiteral("Total Geral"), {0, 2, 30, 4}).bold();
    for (const Column& c : cols) {
        heads.label(QString::fromUtf8(c.head), {c.x, 1, c.width, 4}).bold().align(c.align);
        auto& e =
            row.field(QString::fromLatin1(c.field), {c.x, 0, c.width, 4}).align(c.align).clip();
        if (c.money) {
            e.mask(DisplayMask::money());
            // Each money column is summed twice, per client in the footer and over the whole
            // listing in the summary. The heights 1 and 2 match those of the Sub-Total and Total
            // Geral labels. Atraso is a count of days, not money, and gets no sum.
            for (ReportBand* b : {&foot, &sum})
                b->sum(QString::fromLatin1(c.field),
                       {c.x - 4, b == &foot ? 1.0 : 2.0, c.width + 4, 4})
                    .mask(DisplayMask::money())
                    .align(kRight);
        } else if (QLatin1String(c.field) == QLatin1String("emissao") ||
                   QLatin1String(c.field) == QLatin1String("vencto")) {
            e.mask(DisplayMask::date());
        }
    }
}

} // namespace qv
