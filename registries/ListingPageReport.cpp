/*
 * Draws the top block and the footer shared by the listings, placing labels at fixed millimetre
 * positions inside the caller's band or report.
 */
#include "registries/ListingPageReport.h"
#include "books/ShopHeadingLayout.h"
#include "platform/report/Report.h"

namespace qv::listing {

// The last line starts at 19 and is 5 high, so the band needs at least 24.
void companyBlock(ReportBand& band, const CompanyHeading& company, const QString& heading,
                  double right) {
    band.label(heading, {0, 0, right, 7}).fontSize(13).bold();
    band.label(company.razaosocial, {0, 9, right, 5}).bold();
    band.label(company.endereco, {0, 14, right, 5});
    band.label(QStringLiteral("CNPJ: ") + company.cnpj, {0, 19, right, 5});
    ShopHeadingLayout::dateTimePage(band, right, 9);
}

void footer(Report& report, double width) {
    auto& foot = report.pageFooter(8);
    foot.line({0, 1}, {width, 1});
    foot.label(QStringLiteral("QUORVIN"), {0, 2, 50, 5}).fontSize(7).bold();
    // Ends flush with the rule: for a width of 190 it spans 140 to 190.
    foot.label(QStringLiteral("Tessaly Sistemas"), {width - 50, 2, 50, 5})
        .fontSize(7)
        .align(Qt::AlignRight | Qt::AlignTop);
}

} // namespace qv::listing
