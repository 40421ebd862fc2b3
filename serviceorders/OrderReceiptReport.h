#pragma once
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "serviceorders/OrderReceipt.h"

namespace qv {

// The receipt of an order paid at the cashier on the 80 mm roll: the shop,
// the order number and date, the client, one line per item with its total,
// the payment lines and the amounts as the cashier showed them.
class OrderReceiptReport : public Report {
public:
    explicit OrderReceiptReport(const OrderReceipt::Receipt& receipt);

private:
    TableRows items_;
};

} // namespace qv
