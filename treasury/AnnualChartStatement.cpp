/*
 * Rolls up the twelve months of a year's chart of accounts in one transaction and then opens the
 * chart for printing. Without a valid year it returns before touching the database or the caller's
 * rows.
 */
#include "treasury/AnnualChartStatement.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "treasury/ChartMonthRollUp.h"
#include "treasury/MonthCalendar.h"

namespace qv {

AnnualChartStatement::Prepared
AnnualChartStatement::prepare(const QString& ano, Query& rows,
                              const std::function<void(int)>& progress) {
    Prepared p;
    const auto year = MonthCalendar::year(ano);
    if (!year) {
        p.outcome = Outcome::NoYear;
        p.message = noYearMessage();
        return p;
    }
    p.year = *year;
    p.statements += RunTransaction(dm_.ZConnection1, [&] {
        // Counted inside the lambda so that a repeated run starts again from 0. Progress is told
        // of each month while the transaction is still open.
        int statements = 0;
        for (int m = 1; m <= 12; ++m) {
            statements += ChartMonthRollUp::run(dm_.ZConnection1, p.year, m).statements;
            if (progress)
                progress(m);
        }
        return statements;
    });
    p.title = QStringLiteral("Demonstrativo Plano de Contas - Ano: ") + ano.trimmed();
    p.shop = ShopParameters::heading(dm_.ZConnection1, session().tradeName());
    Tdm::reopenOn(rows,
                  {QStringLiteral("select * from planocontas"), QStringLiteral("order by codigo")});
    return p;
}

} // namespace qv
