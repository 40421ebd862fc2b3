#pragma once
#include <QString>
#include <map>

namespace qv {

class Connection;

// The open titles of the shop's books by due-date band: receivables
// (`docreceber`, valued by `liquido`) and payables (`docpagar`, valued by
// `valor`) whose settlement date `pgto` is null. The band is an integer
// expression over `vencto` and the session's date `CURDATE()` (the shop's
// day: the session works on the program's clock), computed in the
// statement that filters, so the days counted and the titles chosen come
// from one date. A title without a due date falls in no band.
namespace OpenTitleBands {

enum class Book { Receivable, Payable };

// The sum of each band that holds a title, in one grouped statement.
std::map<int, double> sums(Connection& connection, Book book, const QString& band);

// Whole days overdue (today − due date) and whole days still to run
// (due date − today).
inline QString daysOverdue() {
    return QStringLiteral("datediff(CURDATE(), vencto)");
}
inline QString daysToRun() {
    return QStringLiteral("datediff(vencto, CURDATE())");
}
// The 30-day band (1 for 1 to 30 days, 2 for 31 to 60 ...) of a day count
// of at least 1, the last band taking every count above it.
inline QString thirtyDayBand(const QString& days, int lastBand) {
    return QStringLiteral("least(%1, ceil((%2) / 30))").arg(lastBand).arg(days);
}

} // namespace OpenTitleBands
} // namespace qv
