/*
 * Turns typed number text into doubles under two different rules. The ParseAmountText pair is
 * lenient: it filters the text down to sign, digits and one separator, and throws when the rest
 * does not convert. ParseDecimalComma is strict: it normalises through DecimalCommaToDot, checks
 * each remaining character and gives no value on a mismatch. Both end in a conversion that expects
 * a dot whatever the regional settings, so the separator is replaced before that step.
 */
#include "routines/AmountText.h"

#include "platform/core/ConversionError.h"
#include "platform/locale/RegionalSettings.h"

#include <QByteArray>

namespace qv {

namespace {

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

double ParseAmountText(const QString& text) {
    return ParseAmountText(text, RegionalSettings::current().decimalSeparator);
}

double ParseAmountText(const QString& text, QChar decimalSeparator) {
    // Walk from the right so that the separator kept is the right-most one.
    QString kept;
    // With a comma as separator, "1,234,56" keeps the second comma and drops the first, which
    // leaves "1234,56".
    bool separatorTaken = false;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == decimalSeparator && !separatorTaken) {
            separatorTaken = true;
            kept.prepend(c);
        } else if ((c == QLatin1Char('+') || c == QLatin1Char('-')) && i == 0) {
            kept.prepend(c);
        } else if (isAsciiDigit(c)) {
            kept.prepend(c);
        }
    }

    // kept is [sign] digits [separator digits]; give the conversion a plain
    // "sign whole.fraction" form so that neither side may be empty.
    QByteArray number;
    QByteArray whole;
    QByteArray fraction;
    bool afterSeparator = false;
    for (const QChar c : kept) {
        if (c == QLatin1Char('+') || c == QLatin1Char('-'))
            number += c.toLatin1();
        else if (c == decimalSeparator)
            afterSeparator = true;
        else
            (afterSeparator ? fraction : whole) += c.toLatin1();
    }

    bool ok = false;
    double value = 0;
    // A separator with nothing around it becomes "0.0". With neither digits nor separator the
    // conversion is skipped, ok stays false and the throw below follows.
    if (!whole.isEmpty() || afterSeparator) {
        number += (whole.isEmpty() ? QByteArray("0") : whole) + '.' +
                  (fraction.isEmpty() ? QByteArray("0") : fraction);
        value = number.toDouble(&ok);
    }
    if (!ok)
        throw ConversionError::notAFloat(kept);
    return value;
}

QString DecimalCommaToDot(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('.'))
            continue;
        // Each source character is judged once, so a dot made from a comma is not dropped by the
        // test above.
        result += c == QLatin1Char(',') ? QLatin1Char('.') : c;
    }
    return result;
}

std::optional<double> ParseDecimalComma(const QString& text) {
    const QString literal = DecimalCommaToDot(text).trimmed();

    qsizetype i = 0;
    if (i < literal.size() && (literal[i] == QLatin1Char('+') || literal[i] == QLatin1Char('-')))
        ++i;
    int digits = 0;
    int points = 0;
    for (; i < literal.size(); ++i) {
        if (isAsciiDigit(literal[i]))
            ++digits;
        else if (literal[i] == QLatin1Char('.') && points == 0)
            ++points;
        else
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;

    bool ok = false;
    const double value = literal.toLatin1().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace qv
