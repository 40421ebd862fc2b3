/*
 * Runs the planned printouts through one shared query, one at a time. printAll opens the rows of a
 * printout, has make pick the report class and passes the document to the callback before moving
 * on. Because the next printout reopens the same rows, a document is of use only during its own
 * callback.
 */
#include "sales/SalesClosingReport.h"
#include "books/CashBalance.h"
#include "books/CashReport.h"
#include "books/ClosingLayout.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/report/ReportEngine.h"
#include "sales/ProductListReport.h"
#include "sales/ProductMovementReport.h"
#include "sales/SalesListReport.h"
#include "sales/SalesSummaryReport.h"
#include "sales/SellerProductsReport.h"

namespace qv {

using Layout = SalesClosingRun::Layout;

void SalesClosingReport::printAll(Tdm& dm, const std::vector<SalesClosingRun::Printout>& printouts,
                                  const SalesClosing::Prepared& p, Query& rows, const Show& show) {
    const CompanyHeading shop = ShopParameters::heading(dm.ZConnection1);
    for (const auto& printout : printouts) {
        // This printout carries no SQL, so it must branch off before the general reopening below.
        if (printout.layout == Layout::CashReport) {
            // The balance returned here becomes the opening figure of the report.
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
        // The report is destroyed at the end of this pass, so show must be done with it when it
        // returns.
        const std::unique_ptr<Report> report = make(printout, shop, rows);
        show(ReportDocument(*report));
    }
}

std::unique_ptr<Report> SalesClosingReport::make(const SalesClosingRun::Printout& pr,
                                                 const CompanyHeading& shop, Query& rows) {
    switch (pr.layout) {
    // Page and receipt share one class; the flag tells it which to lay out.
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
    // Leads to the return after the switch. printAll handles CashReport itself, so only seller
    // listings get there from it.
    case Layout::SellerProductsReceipt:
    case Layout::CashReport:
        break;
    }
    return std::make_unique<SellerProductsReport>(shop, pr.title, pr.operatorLine, rows);
}

} // namespace qv
