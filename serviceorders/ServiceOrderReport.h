#pragma once
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "serviceorders/OrderForm.h"

namespace qv {

// The order printouts on 80 mm roll paper: the service order (also printed
// from the orders in service and the order query), and the client and
// laboratory copies of an optics work order.
class ServiceOrderReport : public Report {
public:
    explicit ServiceOrderReport(const ServiceOrderPrint& print);

private:
    void header(double& y, bool withPhone, bool withNote);
    void serviceSummary();
    void laboratorySummary();
    void signatures(ReportBand& band, double& y);

    ServiceOrderPrint print_;
    TableRows rows_;
};

} // namespace qv
