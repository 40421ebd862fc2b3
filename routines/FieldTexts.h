#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace qv::fields {

// Reading the texts of a window's fields into stored values, and back.
// A whole number typed (blanks around it ignored); nothing when it is none.
std::optional<int> wholeNumber(const QString& text);
int wholeOrThrow(const QString& text);
bool blankDate(const QString& text);
QDate dateOrThrow(const QString& text);
// A blank date field as no value, else the date (throws when invalid).
QVariant dateOrNull(const QString& text);
// An empty text as no value, else the text.
QVariant textOrNull(const QString& text);
// A rate typed as a plain number in the locale's format ("2,5").
double plainNumberOrThrow(const QString& text);
// Leaving the end of a date range: "Data Inválida!" when the end or the
// start is no date, "Data inferior à data inicial de pesquisa!!" when the
// end comes first; empty when the range passes or the end is blank.
QString periodProblem(const QString& start, const QString& end);
bool periodReversed(const QString& start, const QString& end);
// "#,##0.00", empty for no value.
QString moneyOf(const QVariant& value);

} // namespace qv::fields
