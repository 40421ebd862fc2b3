#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace qv {

class Tdm;

// The one writer of the cash and bank ledger `financeiro`: a row that the
// receivables, the payables, the counter's closing or a till withdrawal
// writes, a credit ("C") or a debit ("D") on a bank or cash account, or the
// payables' reversal of a payment ("E", booked as a credit); the cash book
// itself adds the seller earning commission on an entry. Empty texts are
// stored as no value; the operator columns only when `stampOperator` is set.
struct CashBookRow {
    QString conta;
    QDate data;
    QString doc;
    QString docorigem;
    QString historico;
    QString planoconta;
    char tipo = 'C';
    double amount = 0.0;
    std::optional<int> empresa;     // the shop location
    std::optional<int> vendedor;    // the seller credited with commission
    std::optional<double> comissao; // the seller's commission figure
    bool stampOperator = false;     // operator, date and time of the operation
    QString operador;               // the operator stamped; empty: the session's user

    // Stores the row; returns its key (`codigo`).
    int append(Tdm& dm) const;
};

} // namespace qv
