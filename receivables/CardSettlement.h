#pragma once
#include <QString>
#include <vector>

namespace qv {

class Tdm;

// Settles the card receivables that are due, once per program start: every
// open credit ("CC") or debit ("CD") title due today or earlier is paid on
// its own due date for its net amount into the company's bank account, with
// one audit row and one cash-book credit per card kind for the settled sum.
//
// Each kind runs in one transaction that locks the due titles, so the sum
// credited is exactly the sum of the titles settled, and two programs
// starting at the same moment settle (and credit) each title once.
class CardSettlement {
public:
    struct Result {
        QString kind;
        int titles = 0;
        double total = 0.0;
    };

    explicit CardSettlement(Tdm& dm) : dm_(dm) {}

    // "CC" then "CD".
    std::vector<Result> BaixarCartoes();
    Result BaixarCartaoTipo(const QString& kind);

    // Chart-of-accounts code posted for a kind ("11101003" credit, "11101004" debit).
    static QString accountPlanFor(const QString& kind);

private:
    Tdm& dm_;
};

} // namespace qv
