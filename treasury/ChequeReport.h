#pragma once
#include "platform/report/Report.h"
#include "treasury/ChequeLabels.h"

namespace qv {

// The cheque printed from the cash book onto the shop's cheque form: A4
// portrait, one band laid over the form's fields. The amount in words is
// printed over lines of "*." that stay visible to the right of the words.
class ChequeReport : public Report {
public:
    explicit ChequeReport(const ChequeLabels& labels);

    // The filler of a words line: the pair "*." `pairs` times.
    static QString filler(int pairs);
};

} // namespace qv
