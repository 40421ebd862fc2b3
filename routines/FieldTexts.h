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
// The characters of a text as a column counts them: one beyond the first
// plane (two UTF-16 units) is one.
int characterCount(const QString& text);
// "O campo <field> aceita no máximo <width> caracteres" when the text is
// longer than its column; empty when it fits. A longer text is refused
// rather than cut: the clerk would look for what was typed.
QString tooLong(const QString& field, const QString& text, int width);
// "O campo <field> aceita só dígitos" when the text holds anything else;
// empty when it holds digits only, or nothing.
QString notDigits(const QString& field, const QString& text);
// "O campo <field> aceita só dígitos" when a filled text is no whole number
// (blanks around it pass); empty when it is one, or blank.
QString notWholeNumber(const QString& field, const QString& text);
// "Preencha o campo <field>": the refusal of a required field left empty.
QString fillIn(const QString& field);
// "<field>: Data Inválida!" when a filled date field holds no date; empty
// when it holds one, or is blank.
QString notADate(const QString& field, const QString& text);

} // namespace qv::fields
