#pragma once
#include <QDate>
#include <QString>

namespace qv {

class Connection;
class Query;

// The running balance of the shop's main till, the cash-book account "CX",
// that the cash report prints for the counter's and the cashier's closings
// (the counter's closing books the day's cash sales on that account), by
// the rule of every account's balance (AccountLedger).
//
// The tills of the shop locations ("CX01", ...) are accounts of their own
// and take no part in this balance.
class CashBalance {
public:
    static QString account() { return QStringLiteral("CX"); }

    explicit CashBalance(Connection& connection) : conn_(connection) {}

    // The balance of "CX" at the start of `start`, from the year row of the
    // start date's year (no row: 0) and the movements of the start month
    // before the start day (a sum that is not above 0 counts as 0).
    double openingBalance(const QDate& start);

    // Runs the balance over the period's movements of "CX" in the order the
    // report lists them (date, credits before debits, document, key) and
    // stores the balance after each row in its `saldoconta`; rows outside
    // the period keep theirs. One transaction. Returns the opening balance.
    double AtualizarSaldoCaixa(const QDate& start, const QDate& end);

    // Opens `rows` on the period's movements of "CX" in that order.
    static void openPeriod(Query& rows, const QDate& start, const QDate& end);

private:
    Connection& conn_;
};

} // namespace qv
