#pragma once
#include "platform/report/Report.h"
#include "sales/ExchangeFicha.h"

namespace qv {

// The ficha handed to the client of an exchange or complaint attendance on
// the 80 mm roll: the shop, the client, the attendance, the purchase and
// the product, the yes/no facts, the problem as described, the shop's
// notes on repair and pick-up times and two signature lines.
class ExchangeFichaReport : public Report {
public:
    explicit ExchangeFichaReport(const ExchangeFicha& ficha);
};

} // namespace qv
