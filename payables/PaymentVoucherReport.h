#pragma once
#include "platform/report/Report.h"

namespace qv {

class Query;

// "AUTORIZAÇÃO DE PAGAMENTO": one A4 page per title of `rows` (opened by
// PaymentVoucher), with the issuer shown on the consult page.
class PaymentVoucherReport : public Report {
public:
    PaymentVoucherReport(Query& rows, const QString& issuer);
};

} // namespace qv
