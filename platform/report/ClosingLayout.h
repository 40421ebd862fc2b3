#pragma once
#include <QString>

namespace qv {

class Query;
class Report;
class ReportBand;
class ReportElement;

// The shop as the closing and listing printouts head it.
struct ClosingShop {
    QString fantasia;
    QString endereco;
    QString cnpj;

    // From the current row of the company parameters (`fantasia`,
    // `Endereco`, `Cnpj`); empty when the dataset has no row.
    static ClosingShop fromParameters(Query& parametros);
};

// The pieces that the period closings of the counter and of the cashier
// share: their paper, their headings, the footer and the hand-filled form
// for counting the till.
class ClosingLayout {
public:
    // Page printer: letter or A4, portrait, 10 mm margins, Arial 8.
    static void pagePaper(Report& r, bool letter);
    // Shop name, address and CNPJ at the left, date, time and page at the
    // right, the title and at its right the operator line (or another
    // text), which is returned: 26 mm.
    static ReportElement& pageHeading(ReportBand& band, const ClosingShop& shop,
                                      const QString& title, const QString& operatorLine,
                                      double width);
    // Address, title and operator line centred: 16 mm.
    static void rollHeading(ReportBand& band, const ClosingShop& shop, const QString& title,
                            const QString& operatorLine, double width);
    // A rule, `left` at the left and "Tessaly Sistemas" at the right
    // (with the date and time in the middle when asked).
    static void footer(Report& r, double width, const QString& left, bool dateTime = false);
    // "RESUMO DO CAIXA": the receipts and expenses boxes, left empty to be
    // filled by hand, from `top` mm down the band.
    static void cashCountForm(ReportBand& band, double top);
};

} // namespace qv
