#pragma once
#include "platform/report/Report.h"
#include "registries/StockListing.h"

namespace qv {

// The physical stock listing on letter paper for a laser printer, with the
// stock values at purchase and sale prices, or on an 80 mm thermal roll
// with the quantities only.
class StockListingReport : public Report {
public:
    enum class Layout { Laser, Thermal };
    StockListingReport(Layout layout, const QString& title, const CompanyHeading& company,
                       Query& rows);

private:
    void laser(const QString& title, const CompanyHeading& company);
    void thermal(const QString& title, const CompanyHeading& company);
};

} // namespace qv
