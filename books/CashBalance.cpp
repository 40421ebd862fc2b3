/*
 * Fixes the account to the main till's and passes each call to a short-lived AccountLedger on the
 * same connection, so the balance rules stay in one place.
 */
#include "books/CashBalance.h"
#include "books/AccountLedger.h"

namespace qv {

double CashBalance::openingBalance(const QDate& start) {
    return AccountLedger(conn_).openingBalance(account(), start);
}

double CashBalance::AtualizarSaldoCaixa(const QDate& start, const QDate& end) {
    return AccountLedger(conn_)
        .runningBalance(account(), start, end, AccountLedger::OutsideRows::Keep)
        .opening;
}

void CashBalance::openPeriod(Query& rows, const QDate& start, const QDate& end) {
    AccountLedger::openPeriod(rows, account(), start, end);
}

} // namespace qv
