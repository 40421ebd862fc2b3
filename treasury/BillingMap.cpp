/*
 * Turns the receivables issued in one month into a row per calendar day, built in memory. The
 * typed month and year are checked first, one grouped query then sums cash and term per issue
 * date, and a loop over the calendar attaches the sums to the days. A refusal returns early, with
 * no rows.
 */
#include "treasury/BillingMap.h"
#include "platform/db/Connection.h"
#include "treasury/MonthCalendar.h"

#include <QHash>
#include <QSqlQuery>
#include <utility>

namespace qv {

BillingMap::Result BillingMap::CalcularMapaFaturamento(Connection& conn, const QString& mes,
                                                       const QString& ano) {
    Result r;
    // Tested before parsing, so a blank field gives Incomplete with no message instead of the
    // invalid-month message.
    if (mes.trimmed().isEmpty() || ano.trimmed().isEmpty()) {
        r.outcome = Outcome::Incomplete;
        return r;
    }
    const auto month = MonthCalendar::month(mes);
    const auto year = MonthCalendar::year(ano);
    if (!month || !year) {
        r.outcome = Outcome::InvalidMonth;
        r.message = invalidMonthMessage();
        return r;
    }
    r.month = *month;
    r.year = *year;
    r.title = QStringLiteral("Mapa de Faturamento de %1/%2").arg(r.month).arg(r.year);

    // A title without a due date is a term title: its due date is not the
    // day of issue.
    QSqlQuery q = conn.run(
        QStringLiteral("select emissao, "
                       "sum(case when vencto = emissao then liquido else 0 end), "
                       "sum(case when vencto = emissao then 0 else liquido end) "
                       "from docreceber where emissao between ? and ? group by emissao"),
        {MonthCalendar::firstDay(r.year, r.month), MonthCalendar::lastDay(r.year, r.month)});
    QHash<QDate, std::pair<double, double>> issued;
    while (q.next())
        issued.insert(q.value(0).toDate(), {q.value(1).toDouble(), q.value(2).toDouble()});

    const int days = MonthCalendar::DiasDoMes(r.year, r.month);
    double running = 0.0;
    r.days.reserve(days);
    for (int d = 1; d <= days; ++d) {
        Day day;
        day.data = QDate(r.year, r.month, d);
        // A day without titles is missing from the hash and yields 0 and 0, so it still gets a row
        // and repeats the running total. Sums of 150, nothing and 30 on three days accumulate as
        // 150, 150, 180.
        const auto sums = issued.value(day.data);
        day.avista = sums.first;
        day.aprazo = sums.second;
        running += day.avista + day.aprazo;
        day.acumulado = running;
        r.days.push_back(day);
    }
    return r;
}

} // namespace qv
