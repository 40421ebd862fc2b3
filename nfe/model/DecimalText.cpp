#include "nfe/model/DecimalText.h"

#include <charconv>
#include <cmath>

namespace qv::nfe {

QString ExactDecimalText(double value) {
    if (!std::isfinite(value))
        return QString();
    char buffer[512];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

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
        if (c.isDigit() && c.unicode() < 128) {
            out += c;
            digits = true;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !separator) {
            out += QLatin1Char('.');
            separator = true;
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    normalized = out;
    return true;
}

QString RoundDecimalText(const QString& normalized, int decimals, QChar separator) {
    QString text = normalized;
    bool negative = false;
    if (text.startsWith(QLatin1Char('-'))) {
        negative = true;
        text.remove(0, 1);
    }
    QString intPart = text.section(QLatin1Char('.'), 0, 0);
    QString fracPart = text.section(QLatin1Char('.'), 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    const bool roundUp = fracPart.size() > decimals && fracPart[decimals] >= QLatin1Char('5');
    fracPart = fracPart.left(decimals).leftJustified(decimals, QLatin1Char('0'));

    // Work on all kept digits as one number so a carry runs through both parts.
    QString all = intPart + fracPart;
    if (roundUp) {
        int k = all.size() - 1;
        while (k >= 0) {
            if (all[k] == QLatin1Char('9')) {
                all[k] = QLatin1Char('0');
                --k;
            } else {
                all[k] = QChar(all[k].unicode() + 1);
                break;
            }
        }
        if (k < 0)
            all.prepend(QLatin1Char('1'));
    }
    intPart = all.left(all.size() - decimals);
    fracPart = all.right(decimals);
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    bool zero = true;
    for (QChar c : intPart + fracPart) {
        if (c != QLatin1Char('0')) {
            zero = false;
            break;
        }
    }
    QString result = (negative && !zero) ? QStringLiteral("-") + intPart : intPart;
    if (decimals > 0)
        result += separator + fracPart;
    return result;
}

bool VariantToDecimalText(const QVariant& value, QString& normalized) {
    if (!value.isValid() || value.isNull())
        return false;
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
    const QString text = ExactDecimalText(d);
    return !text.isEmpty() && NormalizeDecimalText(text, normalized);
}

} // namespace qv::nfe
