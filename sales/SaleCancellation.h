#pragma once
#include "data/Session.h"

#include <QString>

namespace qv {

class Tdm;

// Cancelling a closed sale: its stock exits (sale and bonus) go back into
// stock, its movements and its receivable titles (of any client: the
// operator's card titles too) are deleted, its closed rows become cancelled
// ('C') and the audit trail records it all. Goods that came back under its
// returns are in stock already: the returns' rows go with the sale, so only
// what did not come back is put back, and stock ends as before the sale.
//
// The sales browser applies the operator rule; the audit browser, which
// only managers open, cancels through the same step without it. Either way
// the operator confirms first, and a sale is refused while any of these
// stands: a note of it (or of one of its returns) authorised or awaiting the
// authority's answer, which must be cancelled first by its event; the title
// of a grouped bank slip its titles went into, settled (or open, of a slip
// an earlier version grouped without keeping its sales' titles); a settled
// title. An open slip's title goes with the sale, the slip's other sales
// getting their own titles back, as the question says first.
//
// Everything is one transaction: a failure at any step leaves the sale, its
// stock, movements and titles as they were. The closed rows are locked
// first, as a return of the sale locks them: a second cancellation of the
// same sale (another window, or a repeat) finds nothing closed and does
// nothing, and a return and a cancellation of it never overlap.
class SaleCancellation {
public:
    enum class Outcome {
        Cancelled,
        Refused,      // the access rule, a live note, a grouped slip's title that cannot
                      // go or a settled title; the operator was told why
        NotConfirmed, // the operator answered No
        NotClosed,    // no closed sale of that number (never closed, or cancelled already)
    };

    enum class Access {
        OperatorRule, // a manager cancels any sale, others only their own of today
        Manager,      // the caller has already let only managers in
    };

    struct Request {
        QString vendaI;
        Access access = Access::OperatorRule;
        // The logged-in state, the session's when the request is made.
        QString userName = session().userName();     // panel 3: the sale's operator
        QString accessUser = session().accessUser(); // whose level is checked
        QString local = session().stockLocation();   // the stock location
        QString tradeName = session().tradeName();   // the main window's trade name
    };

    explicit SaleCancellation(Tdm& dm) : dm_(dm) {}

    // Checks, asks "Confirma Operação?" and cancels. Messages and the
    // question go through the dialog service; nothing is written unless the
    // outcome is Cancelled. Throws DatabaseError (nothing written) when a
    // statement fails.
    Outcome ExcluirVenda(const Request& request);

private:
    // The transaction, after the question: Refused when a title was settled
    // meanwhile.
    Outcome cancel(const QString& vendaI, const QString& user, const QString& local,
                   const QString& tradeName);
    Outcome cancelOnce(const QString& vendaI, const QString& user, const QString& local,
                       const QString& tradeName);

    Tdm& dm_;
    QString refusal_; // why the transaction refused
};

} // namespace qv
