#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

namespace qv {

class Tdm;

// One row the receivables and payables write into the cash and bank ledger
// `financeiro`: a credit ("C") or a debit ("D") on a bank or cash account, or
// the payables' reversal of a payment ("E", booked as a credit). Empty texts
// are stored as no value; the operator columns only when `stampOperator` is set.
struct CashBookRow {
    QString conta;
    QDate data;
    QString doc;
    QString docorigem;
    QString historico;
    QString planoconta;
    char tipo = 'C';
    double amount = 0.0;
    bool stampOperator = false; // operator, date and time of the operation

    void append(Tdm& dm) const;
};

} // namespace qv
