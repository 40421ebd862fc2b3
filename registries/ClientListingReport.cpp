/*
 * Prints a client listing in one of five layouts, chosen once in the constructor. The rows and the
 * default font are set first, then the chosen branch sets its page and builds its bands. The
 * synthetic and birthday lists share list() and differ in their column tables, while the analytic
 * list, the labels and the card each have a builder of their own. The page must be set before a
 * builder reads its content width, because headings, rules and footer are sized from it.
 */
#include "registries/ClientListingReport.h"
#include "registries/ListingPageReport.h"

namespace qv {

ClientListingReport::ClientListingReport(Layout layout, const ClientListingQuery& query,
                                         const CompanyHeading& company, Query& rows)
    : Report(query.title), company_(company) {
    setRows(rows);
    defaultFont() = ReportFont::arial(9);
    switch (layout) {
    case Layout::Analitico:
        analytic(query);
        break;
    case Layout::Etiquetas:
        labels();
        break;
    case Layout::Ficha:
        card(query.title);
        break;
    case Layout::Sintetico:
        page() = PageSetup::a4().margins(10);
        // Each entry gives head, column, left edge and width, with a gap of 2 between columns: the
        // name ends at 80 and the birth date starts at 82. The second phone has an empty head, so
        // "Telefones" stands for both.
        list(query.title, {{"Nome", "nome", 0, 80},
                           {"Nascimento", "dtnasc", 82, 22},
                           {"Telefones", "fone1", 106, 28, DisplayMask::phone()},
                           {"", "fone2", 136, 28, DisplayMask::phone()},
                           {"E-mail", "email", 166, 24}});
        break;
    case Layout::Aniversariantes:
        page() = PageSetup::a4().margins(10);
        list(query.title, {{"Nome", "nome", 0, 70},
                           {"Telefone", "fone1", 72, 28, DisplayMask::phone()},
                           {"Celular", "fone2", 102, 28, DisplayMask::phone()},
                           {"CPF", "cpf", 132, 32},
                           {"Data Nascimento", "dtnasc", 166, 24}});
        break;
    }
}

// Builds a plain table from the column list: each entry places its head in the column header and
// its field in the detail band at the same left edge and width, so the two stay aligned. The
// caller must have set the page already.
void ClientListingReport::list(const QString& heading, std::initializer_list<ListColumn> columns) {
    const double width = page().contentWidth();
    listing::companyBlock(pageHeader(28), company_, heading, width - 45);
    auto& heads = columnHeader(7);
    auto& row = detail(5);
    for (const ListColumn& c : columns) {
        heads.label(QString::fromUtf8(c.head), {c.x, 1, c.width, 5}).bold();
        row.field(QString::fromLatin1(c.field), {c.x, 0, c.width, 5}).fontSize(8).mask(c.mask);
    }
    heads.line({0, 6.5}, {width, 6.5});
    listing::footer(*this, width);
}

// The landscape table with an optional group band. It sets its own page and, unlike list(), writes
// its cells one by one because two of them combine columns.
void ClientListingReport::analytic(const ClientListingQuery& query) {
    page() = PageSetup::letter(PageSetup::Orientation::Landscape).margins(10, 15, 10, 15);
    const double width = page().contentWidth();
    listing::companyBlock(pageHeader(28), company_, query.title, width - 45);
    auto& heads = columnHeader(7);
    // These left edges are repeated by hand in the detail cells below, so moving a column means
    // changing both places.
    const struct {
        const char* head;
        double x, w;
    } captions[] = {{"Nome", 0, 80},     {"CNPJ / CPF", 82, 32}, {"Endereço", 116, 62},
                    {"Cidade", 180, 30}, {"UF", 212, 8},         {"Telefone", 222, 25},
                    {"CEP", 249, 10}};
    for (const auto& c : captions)
        heads.label(QString::fromUtf8(c.head), {c.x, 1, c.w, 5}).bold();
    heads.line({0, 6.5}, {width, 6.5});
    // The group band appears when the query names a column to break on. It relies on the rows
    // arriving sorted by that column, which ClientListing::analytic() takes care of.
    if (!query.groupColumn.isEmpty()) {
        auto& group = groupHeader(7, query.groupColumn);
        group.label(query.groupCaption, {0, 1, 20, 5}).bold();
        group.field(query.groupColumn, {21, 1, 100, 5}).bold();
    }
    auto& row = detail(5);
    row.expression(
           [](const ReportContext& c) {
               // The code is padded with zeros to four digits, so client 7 prints as "0007-" and
               // the name; a longer code such as 12345 is printed whole.
               return QVariant(
                   QStringLiteral("%1-%2")
                       .arg(c.value(QStringLiteral("codigo")).toInt(), 4, 10, QLatin1Char('0'))
                       .arg(c.value(QStringLiteral("nome")).toString()));
           },
           {0, 0, 80, 5})
        .fontSize(8);
    row.field(QStringLiteral("cpf"), {82, 0, 32, 5}).fontSize(8);
    row.expression(
           [](const ReportContext& c) {
               return QVariant(c.value(QStringLiteral("endereco")).toString() + QLatin1Char('-') +
                               c.value(QStringLiteral("bairro")).toString());
           },
           {116, 0, 62, 5})
        .fontSize(8);
    row.field(QStringLiteral("cidade"), {180, 0, 30, 5}).fontSize(8);
    row.field(QStringLiteral("estado"), {212, 0, 8, 5}).fontSize(8);
    row.field(QStringLiteral("fone1"), {222, 0, 25, 5}).fontSize(8).mask(DisplayMask::phone());
    row.field(QStringLiteral("cep"), {249, 0, 20, 5}).fontSize(8).mask(DisplayMask::cep());
    listing::footer(*this, width);
}

// One label per client, 30 high, with the last line ending at 28. There is no heading, column
// header or footer, and the query's group column is not used, though its sort order still decides
// the sequence of the labels.
void ClientListingReport::labels() {
    page() = PageSetup::letter().margins(10);
    auto& label = detail(30);
    label.field(QStringLiteral("nome"), {0, 2, 100, 5}).bold();
    label.field(QStringLiteral("endereco"), {0, 8, 100, 5});
    label.field(QStringLiteral("bairro"), {0, 13, 100, 5});
    label.expression(
        [](const ReportContext& c) {
            return QVariant(c.value(QStringLiteral("cidade")).toString() + QStringLiteral(" - ") +
                            c.value(QStringLiteral("estado")).toString());
        },
        {0, 18, 100, 5});
    label.field(QStringLiteral("cep"), {0, 23, 100, 5}).mask(DisplayMask::cep());
}

// One card per client in a band 80 high. The lines are stacked by a running `y`, so the order of
// the statements is the order on paper.
void ClientListingReport::card(const QString& heading) {
    page() = PageSetup::letter().margins(20);
    const double width = page().contentWidth();
    listing::companyBlock(pageHeader(30), company_, heading, width - 45);
    auto& body = detail(80);
    const double caption = 28;
    const double value = 30;
    double y = 2;
    // Captures `y` by reference and moves it down 6 after each line. The lines built from an
    // expression cannot use it and must advance `y` themselves, or the next line would print over
    // them.
    const auto row = [&](const char* label, const QString& column, const DisplayMask& mask) {
        body.label(QString::fromUtf8(label), {0, y, caption, 5}).bold();
        body.field(column, {value, y, width - value, 5}).mask(mask);
        y += 6;
    };
    body.label(QStringLiteral("Cliente:"), {0, y, caption, 5}).bold();
    body.expression(
        [](const ReportContext& c) {
            return QVariant(
                QStringLiteral("%1 - %2")
                    .arg(c.value(QStringLiteral("codigo")).toInt(), 4, 10, QLatin1Char('0'))
                    .arg(c.value(QStringLiteral("nome")).toString()));
        },
        {value, y, width - value, 5});
    y += 6;
    row("CNPJ/CPF:", QStringLiteral("cpf"), {});
    row("IE/RG:", QStringLiteral("rg"), {});
    body.label(QStringLiteral("Endereço:"), {0, y, caption, 5}).bold();
    body.expression(
        [](const ReportContext& c) {
            return QVariant(c.value(QStringLiteral("endereco")).toString() + QStringLiteral(" - ") +
                            c.value(QStringLiteral("bairro")).toString());
        },
        {value, y, width - value, 5});
    y += 6;
    row("Cidade:", QStringLiteral("cidade"), {});
    row("UF:", QStringLiteral("estado"), {});
    row("CEP:", QStringLiteral("cep"), DisplayMask::cep());
    row("Telefones:", QStringLiteral("fone1"), DisplayMask::phone());
    row("E-mail:", QStringLiteral("email"), {});
    row("Aniversário:", QStringLiteral("dtnasc"), {});
    body.label(QStringLiteral("Observação:"), {0, y, caption, 5}).bold();
    body.memoField(QStringLiteral("obs"), {value, y, width - value, 5});
    // Ten lines of 6 from a start of 2 put the note at 62 and this closing rule at 70, inside the
    // band's 80. Each further line moves both down by 6, so the band height must be checked when
    // adding one.
    body.line({0, y + 8}, {width, y + 8});
    listing::footer(*this, width);
}

} // namespace qv
