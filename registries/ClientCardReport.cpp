/*
 * Lays out one block per client, a column of captions with the client's values beside them, closed
 * by the free-text note. The constructor does all the work: it binds the rows, sets page and font,
 * then builds the heading, the detail band and the footer from a table of lines. Adding an entry
 * to that table is enough to add a line, since the band's height and the note's position follow
 * from it.
 */
#include "registries/ClientCardReport.h"
#include "registries/ListingPageReport.h"

namespace qv {

ClientCardReport::ClientCardReport(const CompanyHeading& company, Query& rows)
    : Report(QStringLiteral("Relatório de Clientes - Pessoa Física")) {
    setRows(rows);
    page() = PageSetup::a4().margins(10);
    defaultFont() = ReportFont::arial(9);
    const double width = page().contentWidth();
    listing::companyBlock(pageHeader(28), company, caption(), width - 45);

    struct Line {
        const char* caption;
        const char* column;
        DisplayMask mask;
    };
    const Line lines[] = {{"Código:", "codigo", DisplayMask::number(QStringLiteral("00000"))},
                          {"Nome:", "nome", {}},
                          {"Endereço:", "endereco", {}},
                          {"Bairro:", "bairro", {}},
                          {"Cidade:", "cidade", {}},
                          {"Estado:", "estado", {}},
                          {"Cep:", "cep", DisplayMask::cep()},
                          {"Telefone:", "fone1", {}},
                          {"Celular:", "fone2", {}},
                          {"Fax:", "fone3", {}},
                          {"C.P.F.:", "cpf", {}},
                          {"RG:", "rg", {}},
                          {"Data de Nascimento:", "dtnasc", DisplayMask::date()}};
    constexpr double captionWidth = 38, step = 5.5;
    const double count = static_cast<double>(std::size(lines));
    // The height follows the table: 13 lines at 5.5 plus 2 above and 12 below give 85.5. The note
    // then starts at 2 + 71.5 = 73.5, leaving 12 for it and the gap before the next client.
    auto& band = detail(2 + count * step + 12);
    band.line({0, 0.5}, {width, 0.5});
    double y = 2;
    for (const Line& l : lines) {
        // The captions carry accents in UTF-8, hence fromUtf8; the column names are plain ASCII.
        band.label(QString::fromUtf8(l.caption), {0, y, captionWidth, 5}).bold();
        band.field(QLatin1String(l.column), {captionWidth, y, width - captionWidth, 5})
            .mask(l.mask)
            .name(QLatin1String(l.column));
        y += step;
    }
    band.label(QStringLiteral("Observação"), {0, y, captionWidth, 5}).bold();
    band.memoField(QStringLiteral("obs"), {captionWidth, y, width - captionWidth, 5})
        .name(QStringLiteral("obs"));
    listing::footer(*this, width);
}

} // namespace qv
