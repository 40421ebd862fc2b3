#pragma once
#include "sales/SalesClosingRun.h"
#include "sales/ShopHeading.h"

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

// Lays out and shows the printouts of a closing run, one after the other,
// and the pieces the closing layouts share.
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
                                        const ShopHeading& shop, Query& rows);

    // Paper of the page layouts (10 mm margins) and of the 80 mm roll.
    static void pagePaper(Report& r, bool letter);
    static void rollPaper(Report& r);
    // Shop name, address and CNPJ at the left, date, time and page at the
    // right, the title and at its right the operator line (or another
    // text), which is returned: 26 mm.
    static ReportElement& pageHeading(ReportBand& band, const ShopHeading& shop,
                                      const QString& title, const QString& operatorLine,
                                      double width);
    // Address, title and operator line centred: 16 mm.
    static void rollHeading(ReportBand& band, const ShopHeading& shop, const QString& title,
                            const QString& operatorLine, double width);
    static void footer(Report& r, double width, const QString& left, bool dateTime = false);
};

} // namespace qv
