#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace qv::payables {

// Reading the texts of the payables window's fields into stored values.
std::optional<int> wholeNumber(const QString& text);
int wholeOrThrow(const QString& text);
bool blankDate(const QString& text);
QDate dateOrThrow(const QString& text);
// A blank date field as no value, else the date (throws when invalid).
QVariant dateOrNull(const QString& text);
// A rate typed as a plain number in the locale's format ("2,5").
double plainNumberOrThrow(const QString& text);
double amountOr0(const QString& text);
// "#,##0.00", empty for no value.
QString moneyOf(const QVariant& value);

} // namespace qv::payables
