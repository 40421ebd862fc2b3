#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"
#include "serviceorders/ServicesClosing.h"

#include <functional>

namespace qv {

class ReportDocument;

// The printouts of "Recebimento dos Serviços": the received amounts by
// payment kind (A4 with the till-counting form, or the roll), the orders
// received and the cancelled ones by kind (letter or roll) and the items of
// the orders received (roll).
class ServicesClosingReport : public Report {
public:
    ServicesClosingReport(const ServicesClosing::Printout& printout, const CompanyHeading& shop,
                          Query& rows);

    using Show = std::function<void(const ReportDocument&)>;
    // Opens each printout's rows on `rows` and hands its report to `show`
    // (the modal preview: the next follows when it returns).
    static void printAll(Tdm& dm, const std::vector<ServicesClosing::Printout>& printouts,
                         Query& rows, const Show& show);

private:
    void summaryLayout(bool receipt, const CompanyHeading& shop, const QString& op);
    void ordersLayout(bool receipt, const CompanyHeading& shop, const QString& op);
    void itemsLayout(const CompanyHeading& shop, const QString& op);
};

} // namespace qv
