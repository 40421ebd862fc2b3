#pragma once
#include "data/ShopParameters.h"

#include <QRectF>
#include <QStringList>

namespace qv {

class ReportBand;
class ReportElement;

// The shop's heading on the printouts that the counter, the cashier and the
// books share: the closings, their listings and summaries, the cash report,
// the audit trail and the notes of the 80 mm roll.
class ShopHeadingLayout {
public:
    // Page printer: shop name, address and CNPJ at the left, date, time and
    // page at the right, the title and at its right the operator line (or
    // another text), which is returned: 26 mm. Without an operator line the
    // title takes the whole width.
    static ReportElement& page(ReportBand& band, const CompanyHeading& shop, const QString& title,
                               const QString& operatorLine, double width);
    // "Data", "Hora" and "Página" with their values, one under the other
    // from `y`, 45 mm wide from `x`: the right of a page heading.
    static void dateTimePage(ReportBand& band, double x, double y);
    // 80 mm roll: the seller as a receipt names it (rollSeller: the logo or
    // the shop's name, its address and CNPJ), then the title and the
    // operator line centred; rollHeight(shop) mm.
    static void roll(ReportBand& band, const CompanyHeading& shop, const QString& title,
                     const QString& operatorLine, double width);
    // Height of the whole roll heading: the column heads go under it.
    static double rollHeight(const CompanyHeading& shop);
    // 80 mm roll notes: the shop's address centred at `y`, "CNPJ:" and its
    // CNPJ on the line below.
    static void rollShopLines(ReportBand& band, double y, const CompanyHeading& shop);
    // The seller at the head of a note of the 80 mm roll, from `y`: the
    // shop's logo when it has one, otherwise its trade name in bold and its
    // company name under it; then, centred, its whole address (street,
    // number and district; town, state and postal code; phone) and "CNPJ:"
    // with its CNPJ, each line wrapped to the roll. Returns the height taken,
    // which rollSellerHeight gives beforehand.
    static double rollSeller(ReportBand& band, double y, const CompanyHeading& shop);
    static double rollSellerHeight(const CompanyHeading& shop);
    // The shop's whole address, a line each, parts not recorded left out:
    // "RUA DAS FLORES, 100 - CENTRO", "SAO PAULO - SP - CEP 01001-000",
    // "Fone: (11) 3333-4444".
    static QStringList addressLines(const CompanyHeading& shop);
    // The shop's logo picture, as large as fits `box` without distortion
    // and centred in it; nothing (the place stays blank) when the shop has
    // no logo file or the file is no picture. Returns whether it printed.
    static bool logo(ReportBand& band, const CompanyHeading& shop, const QRectF& box);
    // Height of the logo's place at the top of an 80 mm roll heading.
    static constexpr double rollLogoHeight = 10;
};

} // namespace qv
