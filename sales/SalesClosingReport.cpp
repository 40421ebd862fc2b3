#include "sales/SalesClosingReport.h"
#include "data/CashBalance.h"
#include "data/Tdm.h"
#include "platform/report/ReportEngine.h"
#include "sales/CashReport.h"
#include "sales/ProductListReport.h"
#include "sales/ProductMovementReport.h"
#include "sales/SalesListReport.h"
#include "sales/SalesSummaryReport.h"
#include "sales/SellerProductsReport.h"

namespace qv {

using Layout = SalesClosingRun::Layout;

void SalesClosingReport::printAll(Tdm& dm, const std::vector<SalesClosingRun::Printout>& printouts,
                                  const SalesClosing::Prepared& p, Query& rows, const Show& show) {
    const ShopHeading shop = ShopHeading::read(dm);
    for (const auto& printout : printouts) {
        if (printout.layout == Layout::CashReport) {
            const double opening =
                CashBalance(dm.ZConnection1).AtualizarSaldoCaixa(p.inicio, p.fim);
            CashBalance::openPeriod(rows, p.inicio, p.fim);
            CashReport report(printout.title, opening, shop, rows);
            show(ReportDocument(report));
            continue;
        }
        Tdm::reopenOn(rows, printout.sql, printout.params);
        if (!printout.evenWhenEmpty && rows.isEmpty())
            continue;
        const std::unique_ptr<Report> report = make(printout, shop, rows);
        show(ReportDocument(*report));
    }
}

std::unique_ptr<Report> SalesClosingReport::make(const SalesClosingRun::Printout& pr,
                                                 const ShopHeading& shop, Query& rows) {
    switch (pr.layout) {
    case Layout::SummaryPage:
    case Layout::SummaryReceipt:
        return std::make_unique<SalesSummaryReport>(pr.layout == Layout::SummaryReceipt, shop,
                                                    pr.title, pr.operatorLine, rows);
    case Layout::SalesListPage:
    case Layout::SalesListReceipt:
        return std::make_unique<SalesListReport>(pr.layout == Layout::SalesListReceipt, shop,
                                                 pr.title, pr.operatorLine, rows);
    case Layout::ProductMovementsPage:
        return std::make_unique<ProductMovementReport>(shop, pr.title, pr.operatorLine, rows);
    case Layout::ProductListReceipt:
        return std::make_unique<ProductListReport>(shop, pr.title, pr.operatorLine, rows);
    case Layout::SellerProductsReceipt:
    case Layout::CashReport:
        break;
    }
    return std::make_unique<SellerProductsReport>(shop, pr.title, pr.operatorLine, rows);
}

void SalesClosingReport::pagePaper(Report& r, bool letter) {
    r.page() = (letter ? PageSetup::letter() : PageSetup::a4()).margins(10);
    r.defaultFont() = ReportFont::arial(8);
}

void SalesClosingReport::rollPaper(Report& r) {
    r.page() = PageSetup::roll(80).margins(5, 5, 5, 2);
    r.defaultFont() = ReportFont::arial(7);
}

ReportElement& SalesClosingReport::pageHeading(ReportBand& band, const ShopHeading& shop,
                                               const QString& title, const QString& op,
                                               double width) {
    const double right = width - 45;
    band.label(shop.fantasia, {0, 0, right, 6}).fontSize(12).bold();
    band.label(shop.endereco, {0, 6, right, 5});
    band.label(QStringLiteral("CNPJ:"), {0, 11, 12, 5});
    band.label(shop.cnpj, {12, 11, 60, 5});
    band.label(QStringLiteral("Data       :"), {right, 0, 20, 5});
    band.date({right + 20, 0, 25, 5});
    band.label(QStringLiteral("Hora       :"), {right, 5, 20, 5});
    band.time({right + 20, 5, 25, 5});
    band.label(QStringLiteral("Página    :"), {right, 10, 20, 5});
    band.pageNumber({right + 20, 10, 25, 5});
    band.label(title, {0, 18, width - 70, 6}).fontSize(10).bold().name(QStringLiteral("title"));
    return band.label(op, {width - 70, 18, 70, 6})
        .bold()
        .align(Qt::AlignRight | Qt::AlignTop)
        .name(QStringLiteral("operator"));
}

void SalesClosingReport::rollHeading(ReportBand& band, const ShopHeading& shop,
                                     const QString& title, const QString& op, double width) {
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop;
    band.label(shop.endereco, {0, 0, width, 4}).align(centre).clip();
    band.label(title, {0, 5, width, 5}).bold().align(centre).name(QStringLiteral("title"));
    band.label(op, {0, 10, width, 5}).align(centre).name(QStringLiteral("operator"));
}

void SalesClosingReport::footer(Report& r, double width, const QString& left, bool dateTime) {
    auto& foot = r.pageFooter(8);
    foot.line({0, 1}, {width, 1});
    foot.label(left, {0, 2, 30, 5}).fontSize(7).bold();
    if (dateTime) {
        foot.date({width / 2 - 20, 2, 20, 5}).fontSize(7);
        foot.time({width / 2, 2, 20, 5}).fontSize(7);
    }
    foot.label(QStringLiteral("Tessaly Sistemas"), {width - 30, 2, 30, 5})
        .fontSize(7)
        .align(Qt::AlignRight | Qt::AlignTop);
}

} // namespace qv
