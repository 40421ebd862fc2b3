#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// The calendar of the treasury's month windows: the Gregorian leap year,
// the days of a month, the first and last day of a month, and the month and
// year fields as typed.
namespace MonthCalendar {

bool AnoBissexto(int year);
// Months 1 to 12 only.
int DiasDoMes(int year, int month);

// The month a month field holds: 1 to 12, leading zeros allowed; anything
// else (empty, 0, 13, letters) is no month.
std::optional<int> month(const QString& typed);
// A four-digit year field's value; empty or not a number is no year.
std::optional<int> year(const QString& typed);

QDate firstDay(int year, int month);
QDate lastDay(int year, int month);

// "JANEIRO" .. "DEZEMBRO", the month combos' items.
const QStringList& upperNames();
// "Janeiro" .. "Dezembro", the report columns.
const QStringList& names();

} // namespace MonthCalendar
} // namespace qv
