/*
 * Reads the year's closed sales with one grouped query and spreads the sums over twelve slots; an
 * unreadable year returns before the database is touched.
 */
#include "treasury/YearSales.h"
#include "platform/db/Connection.h"
#include "treasury/MonthCalendar.h"

#include <QSqlQuery>

namespace qv {

std::optional<YearSales::Result> YearSales::run(Connection& conn, const QString& ano) {
    const auto year = MonthCalendar::year(ano);
    if (!year)
        return std::nullopt;
    Result r;
    r.year = *year;
    r.title = QStringLiteral("GRÁFICO DE VENDAS DO ANO: ") + QString::number(r.year) +
              QStringLiteral(" - OCULOS ZILT");
    QSqlQuery q =
        conn.run(QStringLiteral("select month(data), sum(total) from venda "
                                "where (fechada = 'S') and (data between ? and ?) "
                                "group by month(data)"),
                 {MonthCalendar::firstDay(r.year, 1), MonthCalendar::lastDay(r.year, 12)});
    // Months without sales return no row and keep their initial zero. The range check protects the
    // array index: March, 3, goes to `months[2]`.
    while (q.next()) {
        const int m = q.value(0).toInt();
        if (m >= 1 && m <= 12)
            r.months[m - 1] = q.value(1).toDouble();
    }
    return r;
}

QString YearSales::barLabel(int year, int month) {
    // The month is padded to two digits, so 3 and 2024 give "03/2024".
    return QStringLiteral("%1/%2").arg(month, 2, 10, QLatin1Char('0')).arg(year);
}

} // namespace qv
