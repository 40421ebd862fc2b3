#pragma once
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "receivables/ReceivablesPrintouts.h"

namespace qv {

// "Carnê": the instalment booklet of the listed titles on A4 pages. The head
// shows the purchase, the first twelve due dates and the client; then a
// coupon per listed title, in two halves (one stays with the shop).
class CarneReport : public Report {
public:
    explicit CarneReport(const ReceivablesPrintouts::Booklet& data);

private:
    void coupon(ReportBand& band, double x, const CompanyHeading& company);

    TableRows coupons_;
};

} // namespace qv
