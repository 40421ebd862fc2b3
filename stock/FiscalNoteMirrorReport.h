#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"

namespace qv {

class Query;

// The mirror of a fiscal note: its number, freight, receipt date and party,
// then one line per item and the total, over the note's item list.
class FiscalNoteMirrorReport : public Report {
public:
    FiscalNoteMirrorReport(Query& items, const QString& freight, const QString& receipt,
                           const QString& party);
};

} // namespace qv
