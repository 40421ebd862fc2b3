/*
 * Gives typed and textual access to one column of a query. Reads ask the owning query for its
 * current value, so they follow the query from row to row and see unposted changes; writes go into
 * the query's edit buffer, which takes them only in the edit or insert state. Text typed by the
 * operator is converted here before it is stored, while display formats and edit masks shape only
 * the text produced for showing.
 */
#include "platform/db/Field.h"
#include "platform/core/ConversionError.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/locale/MaskText.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"

namespace qv {
namespace {

// The whole trimmed text must be a number that fits an int: " 12 " gives 12, while "12a", blank
// text and "3000000000" throw.
int parseInteger(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError::notAnInteger(text);
    return n;
}

double parseNumber(const QString& text) {
    const auto d = StrToFloat(text);
    if (!d)
        throw ConversionError::notAFloat(text);
    return *d;
}

} // namespace

// A value as plain text: the general number text, the short date (and
// long time), bytes one character each.
QString PlainText(const QVariant& v) {
    // A null variant can still carry a type, so it is caught before the switch; otherwise a null
    // number would be written as a zero.
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(RegionalSettings::current().shortDateFormat);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(RegionalSettings::current().shortDateFormat +
                                       QLatin1Char(' ') +
                                       RegionalSettings::current().longTimeFormat);
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

Field::Field(Query* owner, int index, const QString& name, QMetaType type)
    : owner_(owner), index_(index), name_(name), type_(type) {}

bool isIntegerType(int typeId) {
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool Field::isInteger() const {
    return isIntegerType(type_.id());
}

bool Field::isNumeric() const {
    return isInteger() || type_.id() == QMetaType::Double || type_.id() == QMetaType::Float;
}

bool Field::isDate() const {
    return type_.id() == QMetaType::QDate || type_.id() == QMetaType::QDateTime;
}

QVariant Field::value() const {
    return owner_->currentValue(index_);
}

bool Field::isNull() const {
    const QVariant v = value();
    return v.isNull() || !v.isValid();
}

QString Field::asString() const {
    return PlainText(value());
}

// Null reads as 0, so callers that must tell the two apart ask isNull first. Text takes the strict
// parser and can throw; other types use the variant's own conversion.
int Field::asInteger() const {
    const QVariant v = value();
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return parseInteger(v.toString());
    return v.toInt();
}

double Field::asFloat() const {
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString)
        return parseNumber(v.toString());
    return v.toDouble();
}

QDate Field::asDate() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    // A plain date becomes the first moment of that day in local time.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

// The first rule that fits wins. The display format serves numbers and plain dates; a date with a
// time falls through to the plain text. The mask is tried only on columns that are neither numeric
// nor dates.
QString Field::formatForDisplay(const QVariant& v) const {
    if (!v.isNull() && v.isValid() && !displayFormat_.isEmpty()) {
        const int id = v.typeId();
        if (id == QMetaType::Double || id == QMetaType::Float || isInteger())
            return FormatFloat(displayFormat_, v.toDouble());
        if (id == QMetaType::QDate)
            return v.toDate().toString(displayFormat_);
    }
    if (!v.isNull() && v.isValid() && !editMask_.isEmpty() && !isNumeric() && !isDate()) {
        const QString text = PlainText(v).trimmed();
        // Blank text skips the mask, so an empty time does not show the mask's bare punctuation.
        return text.isEmpty() ? text : FormatMaskText(editMask_, text);
    }
    return PlainText(v);
}

QString Field::displayText() const {
    return formatForDisplay(value());
}

void Field::setValue(const QVariant& v) {
    owner_->setCurrentValue(index_, v);
}

// Conversion comes before setValue, so text that fails to convert leaves the buffer as it was.
// Empty text stores null, whatever the column's type.
void Field::setAsString(const QString& text) {
    if (text.isEmpty()) {
        setValue(QVariant());
        return;
    }
    // Integers are tested first because isNumeric is true for them too; in the other order "12"
    // would be stored as a double.
    if (isInteger()) {
        setValue(parseInteger(text));
    } else if (isNumeric()) {
        setValue(parseNumber(text));
    } else if (isDate()) {
        const QDate d =
            QDate::fromString(text.trimmed(), RegionalSettings::current().shortDateFormat);
        if (!d.isValid())
            throw ConversionError::notADate(text);
        setValue(d);
    } else {
        setValue(text);
    }
}

} // namespace qv
