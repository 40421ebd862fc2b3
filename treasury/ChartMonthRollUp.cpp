/*
 * Recomputes one month's credit and debit columns in the chart of accounts. It zeroes them, sums
 * the movements by plan code, spreads each sum over the code and its ancestors in memory, and
 * writes the totals back in batches. The steps depend on that order and belong in one transaction,
 * which the caller provides.
 */
#include "treasury/ChartMonthRollUp.h"
#include "platform/db/Connection.h"
#include "treasury/ChartOfAccounts.h"
#include "treasury/MonthCalendar.h"

#include <QSqlQuery>

namespace qv {

QMap<QString, ChartMonthRollUp::Sums> ChartMonthRollUp::rollUp(const std::vector<Group>& groups) {
    QMap<QString, Sums> out;
    for (const Group& g : groups) {
        // Movements without a plan code, such as the two rows of a cash-book transfer, belong to
        // no account.
        if (g.code.isEmpty())
            continue;
        // A negative sum counts as nothing, for the code and its ancestors
        // alike, so that a parent is always the sum of its children.
        const Sums s{g.sums.credit > 0 ? g.sums.credit : 0.0,
                     g.sums.debit > 0 ? g.sums.debit : 0.0};
        QStringList codes = ChartOfAccounts::ancestorsOf(g.code);
        codes.prepend(g.code);
        // A credit of 100 on a code with two ancestors adds 100 to three accounts; an entry not
        // seen before starts at zero.
        for (const QString& c : codes) {
            Sums& t = out[c];
            t.credit += s.credit;
            t.debit += s.debit;
        }
    }
    return out;
}

ChartMonthRollUp::Result ChartMonthRollUp::run(Connection& conn, int year, int month) {
    Result r;
    // Column names cannot be bound as values, so they are built from the month: 3 gives cred3 and
    // deb3.
    const QString cred = QStringLiteral("cred%1").arg(month);
    const QString deb = QStringLiteral("deb%1").arg(month);
    // Covers the whole chart, since accounts without movements this month are not written again
    // below and would keep old sums.
    conn.run(QStringLiteral("update planocontas set %1 = 0, %2 = 0").arg(deb, cred));
    ++r.statements;

    std::vector<Group> groups;
    QSqlQuery q =
        conn.run(QStringLiteral("select planoconta, sum(credito), sum(debito) "
                                "from financeiro where data between ? and ? "
                                "group by planoconta"),
                 {MonthCalendar::firstDay(year, month), MonthCalendar::lastDay(year, month)});
    ++r.statements;
    while (q.next())
        groups.push_back({q.value(0).toString(), {q.value(1).toDouble(), q.value(2).toDouble()}});
    r.groups = static_cast<int>(groups.size());

    const QMap<QString, Sums> totals = rollUp(groups);
    // Each touched account written once, a few hundred in one statement.
    constexpr int chunk = 400;
    // With 900 totals the loop runs three updates, of 400, 400 and 100 accounts; a full batch
    // binds 1200 values.
    auto it = totals.cbegin();
    while (it != totals.cend()) {
        QStringList rows;
        QVariantList values;
        for (int n = 0; n < chunk && it != totals.cend(); ++n, ++it) {
            // A union takes its column names from its first select, so only that one needs the
            // aliases the update refers to.
            rows << (rows.isEmpty() ? QStringLiteral("select ? as codigo, ? as c, ? as d")
                                    : QStringLiteral("select ?, ?, ?"));
            values << it.key() << it->credit << it->debit;
        }
        QSqlQuery u = conn.run(QStringLiteral("update planocontas p join (%1) v "
                                              "on p.codigo = v.codigo "
                                              "set p.%2 = v.c, p.%3 = v.d")
                                   .arg(rows.join(QStringLiteral(" union all ")), cred, deb),
                               values);
        r.written += u.numRowsAffected();
        ++r.statements;
    }
    return r;
}

} // namespace qv
