/*
 * Turns one month's credit and debit columns of the chart of accounts into the rows and slices of
 * a pie. Accounts are first merged by description; the merged rows then feed either one slice each
 * or the two totals, so both views rest on the same figures.
 */
#include "treasury/PlanPieChart.h"
#include "platform/db/Connection.h"
#include "platform/locale/NumberFormat.h"
#include "treasury/MonthCalendar.h"

#include <QHash>
#include <QSqlQuery>

namespace qv {

PlanPieChart::Pie PlanPieChart::build(Connection& conn, int month, bool analytic) {
    Pie pie;
    // The list of names starts at 0, so month 3 reads entry 2 here but cred3 and deb3 in the
    // query.
    pie.title =
        QStringLiteral("Receitas x Despesas - Mês: ") + MonthCalendar::upperNames().at(month - 1);
    QSqlQuery q = conn.run(QStringLiteral("select descricao, cred%1, deb%1 from planocontas "
                                          "where char_length(codigo) = 5 order by codigo")
                               .arg(month));
    // Keeps positions in the vector rather than pointers, because push_back can move the rows.
    QHash<QString, size_t> byDescription;
    while (q.next()) {
        const QString descricao = q.value(0).toString();
        const double cred = q.value(1).toDouble();
        const double deb = q.value(2).toDouble();
        auto found = byDescription.constFind(descricao);
        if (found == byDescription.constEnd()) {
            found = byDescription.insert(descricao, pie.rows.size());
            pie.rows.push_back({descricao, 0.0, 0.0});
        }
        Row& row = pie.rows[*found];
        if (cred > 0)
            row.entrada += cred;
        else if (deb > 0)
            row.saida += deb;
    }
    double income = 0.0, expense = 0.0;
    for (const Row& row : pie.rows) {
        if (analytic) {
            if (row.entrada > 0)
                pie.slices.push_back({row.descricao, row.entrada, Tone::Automatic});
            else if (row.saida > 0)
                pie.slices.push_back({row.descricao, row.saida, Tone::Automatic});
        } else if (row.entrada > 0) {
            income += row.entrada;
        } else if (row.saida > 0) {
            expense += row.saida;
        }
    }
    if (!analytic) {
        pie.qrperc = QStringLiteral("Total Receitas: ") + FormatMoney(income);
        // Income 1000 and expense 400 give slices of 600 and 400, the whole pie being the income.
        if (income - expense > 0)
            pie.slices.push_back({QStringLiteral("Receitas"), income - expense, Tone::Income});
        pie.slices.push_back({QStringLiteral("Despesas"), expense, Tone::Expense});
    }
    return pie;
}

} // namespace qv
