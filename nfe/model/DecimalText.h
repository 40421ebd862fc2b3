#pragma once

#include <QString>
#include <QVariant>

namespace qv::nfe {

// Decimal number texts of the XML. Values are carried as their exact
// decimal text and rounded by the program's one rounding routine
// (qv::RoundDecimalText): 12.345 at 2 decimals is "12.35" even though the
// nearest binary double lies just below 12.345.

// Normalises a decimal text ("-12.5", "+3", "0,25") to sign, digits and
// '.'; returns false when the text is not a plain decimal number.
bool NormalizeDecimalText(const QString& text, QString& normalized);

// A value (double, integer or decimal text) as its exact decimal text;
// false when the value is not a number.
bool VariantToDecimalText(const QVariant& value, QString& normalized);

} // namespace qv::nfe
