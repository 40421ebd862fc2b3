/*
 * Builds the supplier printouts as bands of labels and fields placed by coordinates. The
 * constructor takes its caption from the layout, gives the rows to the base report and runs one of
 * three builders. `card` stacks labelled lines down a tall detail band, while `addressList` and
 * `phoneList` set the page and pass a column table to `list`. The usable width is read back from
 * `page()`, so the page setup must come before any band is laid out.
 */
#include "registries/SupplierListingReport.h"
#include "registries/ListingPageReport.h"

namespace qv {
namespace {

using Layout = SupplierListing::Layout;

// `Sintetico` breaks out to the final return, which therefore also answers for a value outside the
// enumeration, so that the function always returns a caption.
QString captionOf(Layout layout) {
    switch (layout) {
    case Layout::Ficha:
        return QStringLiteral("Ficha Individual de Fornecedor - Pessoa Física");
    case Layout::Analitico:
        return QStringLiteral("Relatório Analítico dos Fornecedores");
    case Layout::Sintetico:
        break;
    }
    return QStringLiteral("Relatório Sintético dos Fornecedores");
}

QVariant text(const QString& s) {
    return QVariant(s);
}

} // namespace

// `company` is copied into `company_`, so the caller's heading need not outlive the constructor.
// `rows` is taken by reference.
SupplierListingReport::SupplierListingReport(Layout layout, const CompanyHeading& company,
                                             Query& rows)
    : Report(captionOf(layout)), company_(company) {
    setRows(rows);
    defaultFont() = ReportFont::arial(9);
    switch (layout) {
    case Layout::Ficha:
        card();
        break;
    case Layout::Analitico:
        addressList();
        break;
    case Layout::Sintetico:
        phoneList();
        break;
    }
}

// Each line is 5 high and the next starts 6 lower. From y = 2 the code and nine rows bring y to
// 62, the two document lines to 74, and e-mail and home page to 86. The note stands there and the
// closing rule at 94, inside the band of 104. A further line moves everything below it by 6, so
// the band height has to be checked with it.
void SupplierListingReport::card() {
    page() = PageSetup::letter().margins(20);
    const double width = page().contentWidth();

    auto& head = pageHeader(30);
    listing::companyBlock(head, company_, QStringLiteral("Ficha - Fornecedor"), width - 45);
    head.line({0, 26}, {width, 26}, 0.3);

    auto& body = detail(104);
    const double caption = 28;
    const double value = 30;
    double y = 2;
    // Captures `y` by reference: each call prints at the current height and then moves it down, so
    // the order of the calls is the order on paper.
    const auto row = [&](const QString& label, const QString& column, const DisplayMask& mask) {
        body.label(label, {0, y, caption, 5}).bold();
        body.field(column, {value, y, width - value, 5}).mask(mask);
        y += 6;
    };
    // Written out instead of using `row`, because this field is 30 wide and not the rest of the
    // line. `y` must then be advanced by hand.
    body.label(QStringLiteral("Código:"), {0, y, caption, 5}).bold();
    body.field(QStringLiteral("codigo"), {value, y, 30, 5})
        .mask(DisplayMask::number(QStringLiteral("00000")));
    y += 6;
    row(QStringLiteral("Nome:"), QStringLiteral("nome"), {});
    row(QStringLiteral("Endereço:"), QStringLiteral("endereco"), {});
    row(QStringLiteral("Bairro:"), QStringLiteral("bairro"), {});
    row(QStringLiteral("Cidade:"), QStringLiteral("cidade"), {});
    row(QStringLiteral("Estado:"), QStringLiteral("estado"), {});
    row(QStringLiteral("Cep:"), QStringLiteral("cep"), DisplayMask::cep());
    row(QStringLiteral("Telefone:"), QStringLiteral("fone1"), DisplayMask::phone());
    row(QStringLiteral("Celular:"), QStringLiteral("fone2"), DisplayMask::phone());
    row(QStringLiteral("Fax:"), QStringLiteral("fone3"), DisplayMask::phone());
    // The document lines follow the person type of the printed row.
    const auto lines = [](const ReportContext& c) {
        return SupplierListing::documentLines(c.value(QStringLiteral("tipo")).toString());
    };
    // The caption depends on the row being printed, so it is an expression worked out from the
    // report context and not a fixed label. `lines` is captured by value because the local goes
    // away when `card` returns.
    body.expression([lines](const ReportContext& c) { return text(lines(c).first.caption); },
                    {0, y, caption, 5})
        .bold()
        .name(QStringLiteral("doc1caption"));
    body.expression(
            [lines](const ReportContext& c) {
                // The mask follows the column chosen for this row: `cpf` takes the CPF mask, and
                // any other column the CNPJ mask.
                const QString column = lines(c).first.column;
                const DisplayMask mask =
                    column == QLatin1String("cpf") ? DisplayMask::cpf() : DisplayMask::cnpj();
                return text(mask.apply(c.value(column)));
            },
            {value, y, width - value, 5})
        .name(QStringLiteral("doc1"));
    y += 6;
    body.expression([lines](const ReportContext& c) { return text(lines(c).second.caption); },
                    {0, y, caption, 5})
        .bold()
        .name(QStringLiteral("doc2caption"));
    // The second document is printed as stored, without a mask.
    body.expression([lines](const ReportContext& c) { return c.value(lines(c).second.column); },
                    {value, y, width - value, 5})
        .name(QStringLiteral("doc2"));
    y += 6;
    row(QStringLiteral("E-mail:"), QStringLiteral("email"), {});
    row(QStringLiteral("Home Page:"), QStringLiteral("homepage"), {});
    body.label(QStringLiteral("Observação:"), {0, y, caption, 5}).bold();
    body.memoField(QStringLiteral("obs"), {value, y, width - value, 5});
    body.line({0, y + 8}, {width, y + 8});

    listing::footer(*this, width);
}

// Each column entry is used twice, for the head and for the field below it, with the same x, width
// and alignment, so the two can't drift apart. The caller must have set `page()` already, since
// the width comes from it.
void SupplierListingReport::list(const QString& heading,
                                 std::initializer_list<ListColumn> columns) {
    const double width = page().contentWidth();
    listing::companyBlock(title(28), company_, heading, width - 45);
    auto& heads = columnHeader(7);
    auto& row = detail(5);
    for (const ListColumn& c : columns) {
        // Heads hold accented letters and are decoded as UTF-8. Field names are plain ASCII, for
        // which Latin-1 is enough.
        heads.label(QString::fromUtf8(c.head), {c.x, 1, c.width, 5}).bold().align(c.align);
        row.field(QString::fromLatin1(c.field), {c.x, 0, c.width, 5})
            .fontSize(8)
            .align(c.align)
            .mask(c.mask);
    }
    heads.line({0, 6.5}, {width, 6.5});
    listing::footer(*this, width);
}

// Columns are spaced by 2: `nome` ends at 0 + 70 = 70 and `tipo` starts at 72. Widening one means
// moving all those to its right; the last ends at 229 + 20 = 249.
void SupplierListingReport::addressList() {
    page() = PageSetup::letter(PageSetup::Orientation::Landscape).margins(10, 15, 10, 15);
    list(QStringLiteral("Relatório de Fornecedores - Analítico"),
         {{"Nome", "nome", 0, 70},
          {"Tipo/Pessoa", "tipo", 72, 17},
          {"Endereço", "endereco", 91, 60},
          {"Bairro", "bairro", 153, 30},
          {"Cidade", "cidade", 185, 32},
          {"UF", "estado", 219, 8, Qt::AlignHCenter},
          {"Cep", "cep", 229, 20, Qt::AlignLeft, DisplayMask::cep()}});
}

// The columns use the whole width: the last ends at 163 + 27 = 190, which is A4's 210 less two
// margins of 10. A wider column has to take its space from another.
void SupplierListingReport::phoneList() {
    page() = PageSetup::a4().margins(10);
    list(QStringLiteral("Relatório de Fornecedores - Sintético"),
         {{"Nome", "nome", 0, 85},
          {"Tipo", "tipo", 87, 10, Qt::AlignHCenter},
          {"Telefone", "fone1", 99, 30, Qt::AlignLeft, DisplayMask::phone()},
          {"Celular", "fone2", 131, 30, Qt::AlignLeft, DisplayMask::phone()},
          {"Fax", "fone3", 163, 27, Qt::AlignLeft, DisplayMask::phone()}});
}

} // namespace qv
