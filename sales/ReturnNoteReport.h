#pragma once
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "sales/ReturnNote.h"

namespace qv {

// The note of a return on the 80 mm roll: the shop, the sale's client, the
// sale and the return document, one line per returned item and the total.
class ReturnNoteReport : public Report {
public:
    explicit ReturnNoteReport(const ReturnNote& note);

private:
    TableRows items_;
};

} // namespace qv
