#pragma once

#include <QString>
#include <QVariant>

namespace qv::nfe {

// Decimal number texts of the XML. Amounts are rounded on their exact
// decimal value, half away from zero: 12.345 at 2 decimals is "12.35" even
// though the nearest binary double lies just below 12.345.

// Shortest decimal text that reads back as the same double, in plain
// (non-scientific) notation with '.' as separator: 12.345 -> "12.345".
QString ExactDecimalText(double value);

// Normalises a decimal text ("-12.5", "+3", "0,25") to sign, digits and
// '.'; returns false when the text is not a plain decimal number.
bool NormalizeDecimalText(const QString& text, QString& normalized);

// The decimal text rounded to `decimals` places, half away from zero, with
// exactly that many decimals and `separator` between the parts. The input
// must be a normalised decimal text (see NormalizeDecimalText).
QString RoundDecimalText(const QString& normalized, int decimals,
                         QChar separator = QLatin1Char('.'));

// A value (double, integer or decimal text) as its exact decimal text;
// false when the value is not a number.
bool VariantToDecimalText(const QVariant& value, QString& normalized);

} // namespace qv::nfe
