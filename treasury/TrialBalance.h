#pragma once
#include "data/ShopParameters.h"

#include <QDate>
#include <QString>

namespace qv {

class Query;
class Tdm;

// The trial balance window's fields as typed.
struct TrialBalanceRequest {
    QString mes;
    QString ano;
    QString planoconta;    // an account's `chave`; empty: none chosen
    QString contaResumida; // a short code: every plan code beginning with it
};

// The month's movements by plan account: each movement's running balance
// (`saldoplanoconta`) written, starting at each plan code from that
// account's opening balance of the month and carried in listing order
// (plan code, date, type, document, key); then the rows to list or export,
// in that same order. The selection is the plan codes under the short code,
// else the account chosen, else the whole chart.
class TrialBalance {
public:
    enum class Outcome {
        Ready,
        Incomplete,   // month or year empty: nothing happens
        InvalidMonth, // not 1 to 12
        UnknownAccount,
        NotPosting,
    };
    struct Prepared {
        Outcome outcome = Outcome::Ready;
        QString message;
        int month = 0;
        int year = 0;
        QString codigo;  // the account chosen, when no short code narrows
        QString prefix;  // the short code
        int updated = 0; // movements whose running balance was written
        QString title;   // "Balancete - 3/2024"
        CompanyHeading shop;
    };

    explicit TrialBalance(Tdm& dm) : dm_(dm) {}

    // Checks the request, writes the running balances (one transaction,
    // committed before anything is shown) and opens `rows` on the movements
    // with the columns of their plan account.
    Prepared prepare(const TrialBalanceRequest& request, Query& rows);

    // Writes the running balances of the selection; returns the movements
    // written.
    int UpdatePlanRunningBalance(const Prepared& selection);

    // The opening balance of the month of a listed row, from its account's
    // columns.
    static double openingOf(const Query& rows, int month);

    // The workbook of the listed rows: A1 the title, row 2 the headings,
    // one row per movement from row 3. Leaves `rows` past its end.
    static void exportXlsx(Query& rows, const QString& title, const QString& path);
    static QString exportFileName() { return QStringLiteral("teste.xlsx"); }

private:
    // The condition on the selection, after "where" (with `alias.`), its
    // values bound by '?' or, for a dataset, by name.
    static QString selection(const Prepared& p, const QString& alias, QVariantList& values,
                             bool named);
    Tdm& dm_;
};

} // namespace qv
