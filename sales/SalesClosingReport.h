#pragma once
#include "data/ShopParameters.h"
#include "sales/SalesClosingRun.h"

#include <functional>
#include <memory>

class QWidget;

namespace qv {

class Query;
class Report;
class ReportBand;
class ReportElement;
class ReportDocument;
class Tdm;

// Lays out and shows the printouts of a closing run, one after the other.
class SalesClosingReport {
public:
    using Show = std::function<void(const ReportDocument&)>;

    // Opens each printout's rows on `rows`, skips a listing without rows
    // that prints only with some, and hands the report to `show` (the
    // modal preview: the next one follows when it returns). The cash report
    // runs its balance walk first.
    static void printAll(Tdm& dm, const std::vector<SalesClosingRun::Printout>& printouts,
                         const SalesClosing::Prepared& p, Query& rows, const Show& show);

    // The layout of one printout over `rows`.
    static std::unique_ptr<Report> make(const SalesClosingRun::Printout& printout,
                                        const CompanyHeading& shop, Query& rows);
};

} // namespace qv
