/*
 * Turns a value into text by the mask's kind. apply() answers null values itself and sends numbers
 * to numberText(), which looks in a small ring of recent results before it parses and formats.
 */
#include "platform/report/DisplayMask.h"
#include "platform/db/Field.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"

#include <QDateTime>

namespace qv {
namespace {

double toNumber(const QVariant& value, bool* ok) {
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        // "1234.56" is read here; "1234,56" fails and goes on to StrToFloat. Text such as "1.234"
        // is therefore a little over one, even where the dot groups thousands.
        double d = s.toDouble(ok); // stored text uses '.'
        if (!*ok) {
            const auto r = StrToFloat(s);
            *ok = r.has_value();
            d = r.value_or(0);
        }
        return d;
    }
    return value.toDouble(ok);
}

} // namespace

QString DisplayMask::numberText(const QVariant& value) const {
    const RegionalSettings& rs = RegionalSettings::current();
    // The separators must match too, or a text written before a change of regional settings would
    // come back.
    for (const Written& w : written_)
        if (w.value == value && w.decimal == rs.decimalSeparator &&
            w.thousands == rs.thousandSeparator)
            return w.text;
    bool ok = false;
    const double d = toNumber(value, &ok);
    if (!ok)
        return value.toString();
    Written& w = written_[nextWritten_];
    // The slots are reused in turn: the ninth new number overwrites the first.
    nextWritten_ = (nextWritten_ + 1) % written_.size();
    w = {value, rs.decimalSeparator, rs.thousandSeparator, FormatFloat(pattern_, d)};
    return w.text;
}

QString DisplayMask::apply(const QVariant& value) const {
    if (!value.isValid() || value.isNull())
        return QString();
    switch (kind_) {
    case Kind::Number:
        return numberText(value);
    case Kind::Edit: {
        const QString text = value.toString().trimmed();
        // Blank text skips the mask, which would otherwise be filled with no characters.
        return text.isEmpty() ? text : FormatMaskText(pattern_, text);
    }
    case Kind::Date: {
        // toDate() would drop the time of day, so values that carry one are formatted as they are.
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(pattern_);
        if (value.typeId() == QMetaType::QTime)
            return value.toTime().toString(pattern_);
        const QDate d = value.toDate();
        return d.isValid() ? d.toString(pattern_) : value.toString();
    }
    case Kind::None:
        break;
    }
    return PlainText(value);
}

} // namespace qv
