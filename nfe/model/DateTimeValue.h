#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

namespace qv::nfe {

// Date and time values of the document model. A null or invalid date, and
// the date 30 December 1899 (day zero of the older date-time format), mean
// "no date".

// The zero date, 30 December 1899.
QDate ZeroDate();

// True for "no date": invalid, null or the zero date.
bool IsZeroDate(const QDate& date);

// Conversions of a field value. A null value or an empty text gives no date
// (or midnight); numbers count days from the zero date with the time as the
// fraction; texts are read as ISO dates and times. A value that does not
// convert throws qv::ConversionError.
QDate VariantToDate(const QVariant& value);
QDateTime VariantToDateTime(const QVariant& value);
QTime VariantToTime(const QVariant& value);

} // namespace qv::nfe
