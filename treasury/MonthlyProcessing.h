#pragma once
#include "treasury/CurrentAccounts.h"
#include <QString>
#include <QStringList>

namespace qv {

class Tdm;

// The processing window's fields as typed.
struct MonthlyProcessingRequest {
    QString mes;
    QString ano;
    bool atualizarPlano = false; // "Atualizar Plano de Contas"
};

// One month of the cash book turned into stored totals: each current
// account's credits and debits of the month into its year row (created when
// missing, the month replaced), and, when asked, the month of the chart of
// accounts recomputed with its roll-up. One transaction: a failure leaves
// the year rows and the chart as they were.
//
// A month of a new year needs the year's opening balances: an account whose
// books reach before the year (a year row, or a movement of the cash book of
// an earlier year, processed or not) and whose opening of this year was never
// carried has it carried first when December of the year before was
// processed and that year has its own opening (as "Iniciar Exercicio" would,
// with its audit row); otherwise the run stops, writes nothing, and tells the
// clerk to start the year.
//
// The month changes its year's December balance: the next year's opening
// follows it when it was carried (with the audit row of the start of a year);
// a typed one that now differs is left for the clerk to decide.
class MonthlyProcessing {
public:
    enum class Outcome {
        Done,
        Incomplete,     // month or year empty
        InvalidMonth,   // not 1 to 12
        YearNotStarted, // `notStarted` lack the opening of the year
    };
    struct Result {
        Outcome outcome = Outcome::Done;
        QString message;
        int month = 0;
        int year = 0;
        int accounts = 0;       // current accounts written
        int groups = 0;         // plan codes of the month rolled up
        int statements = 0;     // statements run
        QStringList carried;    // accounts whose opening was carried first
        QStringList notStarted; // accounts that stopped the run
        // Typed openings of the years after that no longer match, for the
        // clerk to decide.
        QList<OpeningToConfirm> toConfirm;
    };

    static QString incompleteMessage() {
        return QStringLiteral("Para realizar este procedimento, Preencha o Mês e o Ano");
    }
    static QString invalidMonthMessage() { return QStringLiteral("Mês Inválido"); }
    static QString yearNotStartedMessage(int year, const QStringList& accounts);

    explicit MonthlyProcessing(Tdm& dm) : dm_(dm) {}

    Result run(const MonthlyProcessingRequest& request);

private:
    Tdm& dm_;
};

} // namespace qv
