#pragma once
#include "platform/report/Report.h"
#include "receivables/ReceivablesPrintouts.h"

namespace qv {

// "Faturas": the duplicata (trade bill) of one title on an A4 page, with
// the company as drawer and the title's client as drawee.
class DuplicataReport : public Report {
public:
    explicit DuplicataReport(const ReceivablesPrintouts::Duplicata& data);
};

} // namespace qv
