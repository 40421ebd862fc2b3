/*
 * Answers the calendar questions of the month windows with plain functions that keep no state
 * beyond their constant tables. The typed-field readers return an empty optional instead of a
 * default, so a caller has to decide what a bad entry means before it asks for dates.
 */
#include "treasury/MonthCalendar.h"

namespace qv::MonthCalendar {

bool AnoBissexto(int year) {
    // 2024 and 2000 are leap years, 1900 is not: a century counts only when 400 divides it.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DiasDoMes(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table unchecked, so the caller passes 1 to 12, as month() yields.
    return days[month - 1] + (month == 2 && AnoBissexto(year) ? 1 : 0);
}

std::optional<int> month(const QString& typed) {
    bool ok = false;
    const int m = typed.trimmed().toInt(&ok);
    if (!ok || m < 1 || m > 12)
        return std::nullopt;
    return m;
}

std::optional<int> year(const QString& typed) {
    bool ok = false;
    const int y = typed.trimmed().toInt(&ok);
    // Shorter numbers pass as they are: "24" is the year 24, with no century added.
    if (!ok || y < 1 || y > 9999)
        return std::nullopt;
    return y;
}

QDate firstDay(int year, int month) {
    return QDate(year, month, 1);
}

QDate lastDay(int year, int month) {
    return QDate(year, month, DiasDoMes(year, month));
}

const QStringList& upperNames() {
    static const QStringList n = {
        QStringLiteral("JANEIRO"), QStringLiteral("FEVEREIRO"), QStringLiteral("MARÇO"),
        QStringLiteral("ABRIL"),   QStringLiteral("MAIO"),      QStringLiteral("JUNHO"),
        QStringLiteral("JULHO"),   QStringLiteral("AGOSTO"),    QStringLiteral("SETEMBRO"),
        QStringLiteral("OUTUBRO"), QStringLiteral("NOVEMBRO"),  QStringLiteral("DEZEMBRO")};
    return n;
}

const QStringList& names() {
    static const QStringList n = {
        QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
        QStringLiteral("Abril"),   QStringLiteral("Maio"),      QStringLiteral("Junho"),
        QStringLiteral("Julho"),   QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
        QStringLiteral("Outubro"), QStringLiteral("Novembro"),  QStringLiteral("Dezembro")};
    return n;
}

} // namespace qv::MonthCalendar
