#pragma once
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "sales/SaleReceipt.h"

namespace qv {

// The receipt of a closed sale on the 80 mm roll: the shop's address and
// CNPJ, the sale number and date, the client, one line per item, the
// totals, the amount paid, the change and one line per payment kind.
class SaleReceiptReport : public Report {
public:
    explicit SaleReceiptReport(const SaleReceipt& receipt);

private:
    TableRows items_;
};

} // namespace qv
