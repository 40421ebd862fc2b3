/*
 * Turns loosely typed field values into dates and times. VariantToDateTime carries the main rules,
 * by stored type, then number, then text; VariantToDate and VariantToTime handle their special
 * cases first and pass the rest to it. Text that cannot be read ends in ThrowConversion, while a
 * missing value gives an empty result or midnight.
 */
#include "nfe/model/DateTimeValue.h"

#include "platform/core/ConversionError.h"

#include <cmath>

namespace qv::nfe {

QDate ZeroDate() {
    return QDate(1899, 12, 30);
}

bool IsZeroDate(const QDate& date) {
    return date.isNull() || !date.isValid() || date == ZeroDate();
}

namespace {

[[noreturn]] void ThrowConversion(const QVariant& value, const char* what) {
    throw ConversionError(
        QStringLiteral("'%1' não é %2 válida").arg(value.toString(), QString::fromUtf8(what)));
}

QDateTime FromDayNumber(double days) {
    // Rounding down keeps the time part positive: 2.75 is 1 January 1900 at 18:00, and -0.25 is 29
    // December 1899 at 18:00. A fraction that rounds up to a full day moves on to the next date
    // through addMSecs.
    const double whole = std::floor(days);
    const qint64 ms = qint64(std::llround((days - whole) * 86400000.0));
    return QDateTime(ZeroDate().addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
}

bool IsNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QDateTime ParseDateTimeText(const QString& text) {
    QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    // Rebuilding from date and time drops any UTC offset but keeps the clock reading:
    // 10:00:00-03:00 stays 10:00.
    if (dt.isValid())
        return QDateTime(dt.date(), dt.time());
    const QDate d = QDate::fromString(text, Qt::ISODate);
    if (d.isValid())
        return QDateTime(d, QTime(0, 0));
    return QDateTime();
}

} // namespace

QDateTime VariantToDateTime(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QDateTime();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(ZeroDate(), value.toTime());
    default:
        break;
    }
    if (IsNumber(value))
        return FromDayNumber(value.toDouble());
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return QDateTime();
    const QDateTime dt = ParseDateTimeText(text);
    if (!dt.isValid())
        ThrowConversion(value, "uma data e hora");
    return dt;
}

QDate VariantToDate(const QVariant& value) {
    // A bare time has no date, so this returns a null date rather than the zero date
    // VariantToDateTime would attach.
    if (value.typeId() == QMetaType::QTime)
        return QDate();
    return VariantToDateTime(value).date();
}

QTime VariantToTime(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QTime(0, 0);
    if (value.typeId() == QMetaType::QTime)
        return value.toTime();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QTime(0, 0);
        // Time-only text such as 13:45 has to be tried first, because ParseDateTimeText cannot
        // read it and the call would throw.
        QTime t = QTime::fromString(text, Qt::ISODate);
        if (t.isValid())
            return t;
        const QDateTime dt = ParseDateTimeText(text);
        if (!dt.isValid())
            ThrowConversion(value, "uma hora");
        return dt.time();
    }
    return VariantToDateTime(value).time();
}

} // namespace qv::nfe
