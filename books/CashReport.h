#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"

#include <QDate>

class QWidget;

namespace qv {

class Tdm;

// The columns of a cash report beyond the till's own.
struct CashReportColumns {
    bool account = false; // the account of each movement ("Conta")
    bool balance = true;  // the balance before the period and after each row
};

// The cash-book report of the main till "CX" for a period: the balance
// before it, the movements with their running balance, the totals and a
// box for counting the drawer by hand. Letter paper, portrait. The
// statement of any account prints the same piece, with the account of each
// movement, and without the balances where they mean nothing.
class CashReport : public Report {
public:
    using Columns = CashReportColumns;

    CashReport(const QString& title, double previousBalance, const CompanyHeading& shop,
               Query& rows, Columns shown = {});

    // "Saldo Anterior R$. . . . . . . . . . : 1.375,00"
    static QString previousBalanceLine(double balance);

    // Runs the balance walk over the period (committed before the preview),
    // opens the period's rows on `rows` and shows the report titled `title`
    // in a modal preview; returns when the preview closes.
    static void RelatorioCaixa(Tdm& dm, Query& rows, const QString& title, const QDate& start,
                               const QDate& end, QWidget* parent);

    // The command by which a closing window of another folder runs the
    // report, with its arguments: the period as typed ("dd/mm/yyyy") and the
    // title, CashReportTitle of the period when none is given.
    static QString commandName() { return QStringLiteral("RelatorioCaixa"); }
    static constexpr QLatin1StringView kStart{"dataInicial"};
    static constexpr QLatin1StringView kEnd{"dataFinal"};
    static constexpr QLatin1StringView kTitle{"titulo"};
};

} // namespace qv
