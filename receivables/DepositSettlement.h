#pragma once
#include <QDate>
#include <QString>
#include <vector>

namespace qv {

class Tdm;

// Settles in one step every open receivable title of one kind due within a
// period: each is paid on its own due date for its own net amount into the
// company's bank account, with one audit row and one cash-book credit for
// their sum. The deposit of due cheques and card vouchers runs it for a
// chosen kind and period; the program start runs it for the card titles due
// by today.
//
// One transaction that locks the matching titles first: the credit is
// exactly the sum of the titles settled, and two runs at the same moment
// settle (and credit) each title once.
class DepositSettlement {
public:
    struct Request {
        QString kind;      // `docreceber.tipo`
        QDate from;        // first due date; invalid: no lower bound
        QDate to;          // last due date
        QString plan;      // chart-of-accounts code of the titles and the credit
        QString history;   // audit and credit text
        QDate creditDate;  // date of the credit; its `doc` is this date as yyyymmdd
        QString auditNote; // `obs` of the audit row
    };
    struct Result {
        QString kind;
        int titles = 0;
        double total = 0.0;
    };

    explicit DepositSettlement(Tdm& dm) : dm_(dm) {}

    Result settle(const Request& request);

    // The deposit: `kindText` is the combo's "CODE - DESCRIPTION".
    Result deposit(const QString& kindText, const QDate& from, const QDate& to);
    // Plan code of a deposit: credit and debit cards have their own, other
    // kinds none.
    static QString depositPlanFor(const QString& kind);

    // The program start: "CC" then "CD", due today or earlier.
    std::vector<Result> BaixarCartoes();
    Result BaixarCartaoTipo(const QString& kind);
    // Plan code of a card kind ("11101003" credit, "11101004" debit).
    static QString cardPlanFor(const QString& kind);

private:
    Tdm& dm_;
};

} // namespace qv
