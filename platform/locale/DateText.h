#pragma once
#include <QDate>
#include <QString>

namespace qv {

// A date as the operator types and reads it, "dd/mm/yyyy": invalid when the
// text is blank, partly typed or names no day.
QDate DateOfText(const QString& text);
// The date in that form; the empty text for an invalid date.
QString TextOfDate(const QDate& date);

} // namespace qv
