#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"

namespace qv {

class Query;

// The stock report's printouts over the rows the report window selected:
// the movements by product (A4), by counterpart (A4 landscape), broken down
// by movement type (letter), and the sales summed per salesperson.
class StockReport : public Report {
public:
    enum class Kind { Products, Counterparts, ByType, BySalesperson };
    // An empty title prints the printout's own one; `counterpart` is the
    // name of the counterpart chosen in the filter.
    StockReport(Kind kind, const QString& title, const CompanyHeading& shop, Query& rows,
                const QString& counterpart = QString());

    static QString defaultTitle(Kind kind);

private:
    void products(const QString& title, const CompanyHeading& shop);
    void counterparts(const QString& title, const CompanyHeading& shop, const QString& name);
    void byType(const QString& title, const CompanyHeading& shop);
    void bySalesperson(const QString& title, const CompanyHeading& shop);
    void footer(double width, const QString& left);
};

} // namespace qv
