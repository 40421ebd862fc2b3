#pragma once
#include "books/AccountLedger.h"
#include "data/ShopParameters.h"

#include <QDate>
#include <QString>

namespace qv {

class Query;
class Tdm;

// The statement window's fields as typed.
struct StatementRequest {
    QString inicio; // "dd/mm/yyyy" or the blank mask
    QString fim;
    QString conta;     // an account's name; empty: every account
    QString historico; // a fragment of the history; empty: every movement
};

// The statement of an account over a period: the balance before the period,
// the running balance of each of the account's movements in it (stored in
// the movement, the account's other movements holding 0), and the movements
// listed. With no account chosen every account is listed, and no balance is
// computed or stored, since a balance of several accounts means nothing.
class AccountStatement {
public:
    enum class Outcome {
        Ready,
        InvalidPeriod,  // a date left blank: "Período Inválido"
        InvalidDate,    // "Data Inválida!"
        EndBeforeStart, // "Data inferior à data inicial de pesquisa!!"
        UnknownAccount, // "Conta não Cadastrada"
    };
    struct Prepared {
        Outcome outcome = Outcome::Ready;
        QString message;
        QString conta; // the account's code; empty for every account
        QString nome;
        QDate start;
        QDate end;
        bool filtered = false; // a history fragment narrows the listing
        double opening = 0.0;  // the balance before the period
        int rowsZeroed = 0;    // movements outside the period that lost a balance
        QString title;
        CompanyHeading shop;

        bool oneAccount() const { return !conta.isEmpty(); }
    };

    explicit AccountStatement(Tdm& dm) : dm_(dm) {}

    // Checks the request, runs the account's balance over the period (one
    // transaction, committed before anything is shown) and opens `rows` on
    // the movements to print: those of accounts with a balance row for the
    // end date's year, in listing order.
    Prepared prepare(const StatementRequest& request, Query& rows);

    // The account's balance before the period, and after each of its
    // movements in the period stored in the movement; its other movements
    // are left at 0. One transaction.
    AccountLedger::Walk UpdateAccountRunningBalance(const QString& conta, const QDate& start,
                                                    const QDate& end);

    // "Relatório - Conta Corrente - BB1 - BANCO - Período: 01/02/2024 à
    // 29/02/2024"; with no account "Relatório - Contas Corrente - Período:
    // ...".
    static QString title(const QString& conta, const QString& nome, const QString& inicio,
                         const QString& fim);

private:
    Tdm& dm_;
};

} // namespace qv
