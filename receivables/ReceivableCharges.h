#pragma once
#include <QDate>
#include <optional>

namespace qv {

class Tdm;

// The overdue charges kept in the receivable titles (`juros1` interest,
// `multa1` fine, `atraso` days late, `valoratraso` the amount with charges):
// snapshots written just before titles are listed. Each routine is one
// set-based UPDATE; the rates are the company's, read fresh.
class ReceivableCharges {
public:
    struct Rates {
        double interest = 0.0; // percent per month, spread over 30 days
        double fine = 0.0;     // percent of the net amount, charged once
    };

    explicit ReceivableCharges(Tdm& dm) : dm_(dm) {}

    Rates rates();

    // Every open title (of one client, when given) due before `base` gets
    // the interest and fine it has accrued by then. Returns the titles written.
    int updateOverdue(const QDate& base, std::optional<int> client = std::nullopt);
    // Every title loses its charges (`valoratraso` back to `liquido`); only
    // titles that carry charges are written.
    int clearOverdue();

    // The listing window's pair. Open titles overdue by the server's date
    // get their charges counted to `today` (none when not late by it)...
    int updateOverdueToToday(const QDate& today);
    // ...and open titles not yet due get zero charges.
    int resetDueCharges();

private:
    Tdm& dm_;
};

} // namespace qv
