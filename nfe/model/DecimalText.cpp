/*
 * Reduces number texts and variant values to one plain form: an optional minus, digits and at most
 * one point. VariantToDecimalText picks a route by stored type and sends texts and doubles through
 * NormalizeDecimalText. The output argument is written only on success.
 */
#include "nfe/model/DecimalText.h"

#include "platform/locale/NumberFormat.h"

namespace qv::nfe {

bool NormalizeDecimalText(const QString& text, QString& normalized) {
    const QString t = text.trimmed();
    QString out;
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        if (t[i] == QLatin1Char('-'))
            out += QLatin1Char('-');
        ++i;
    }
    bool digits = false;
    bool separator = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // isDigit also accepts digits of other scripts, so the second test limits them to ASCII.
        if (c.isDigit() && c.unicode() < 128) {
            out += c;
            digits = true;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !separator) {
            out += QLatin1Char('.');
            separator = true;
        } else {
            // A second separator ends here too, so 1.234,56 is refused rather than read as a
            // grouped number; so is 1e5.
            return false;
        }
    }
    if (!digits)
        return false;
    // No zeros are added or removed: ",5" becomes ".5" and "007" stays as it is.
    normalized = out;
    return true;
}

bool VariantToDecimalText(const QVariant& value, QString& normalized) {
    if (!value.isValid() || value.isNull())
        return false;
    // Integers are written directly, since a double cannot hold every 64-bit value exactly.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        normalized = QString::number(value.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        normalized = QString::number(value.toULongLong());
        return true;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return NormalizeDecimalText(value.toString(), normalized);
    default:
        break;
    }
    // Doubles, and anything else that converts to one, go by their exact decimal text.
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return false;
    const QString text = ShortestDecimalText(d);
    return !text.isEmpty() && NormalizeDecimalText(text, normalized);
}

} // namespace qv::nfe
