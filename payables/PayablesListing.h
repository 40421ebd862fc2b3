#pragma once
#include "payables/PayablesConsult.h"

namespace qv {

class Query;
class Tdm;

// The payables printouts window's selection: an option loader refreshes the
// charges and lists the option's open titles; "&Ok" runs the first row of
// the option's fixed table that the filled filters fit (the 5/5/13 rows),
// every value bound. Uses the filters of the consult page (issue, due and
// payment ranges, supplier code and label, kind).
class PayablesListing {
public:
    explicit PayablesListing(Tdm& dm) : dm_(dm) {}

    // The option's statement of its own: charges refreshed, open titles listed.
    void loadOption(PayablesMode mode);
    // The statement of "&Ok"; nothing when no row fits (the list stays).
    static PayablesStatement statement(const PayablesFilters& filters, QString* row = nullptr,
                                       QString* refusal = nullptr);
    // Runs it on `DocPagarGeral`; false when no row fits or a value is refused
    // (then `refusal` holds the message).
    bool select(const PayablesFilters& filters, QString* refusal = nullptr);

    // The printouts' titles.
    static QString optionTitle(PayablesMode mode);
    static QString paidTitle(const QString& start, const QString& end);

    // The fifteen-column spreadsheet of the list, written to `path`.
    static void exportXlsx(Query& list, const QString& title, const QString& path);

private:
    Tdm& dm_;
};

} // namespace qv
