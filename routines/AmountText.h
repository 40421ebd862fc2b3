#pragma once

#include <QChar>
#include <QString>
#include <optional>

namespace qv {

// Number typed freely in a money or quantity field ("1.234,56", "R$ 15,00").
// Keeps only digits, the right-most `decimalSeparator` and a '+' or '-' that
// is the very first character; everything else (thousands points, currency
// symbol, blanks, letters, signs elsewhere) is dropped. Then converts what
// is left: a lone separator gives 0.
//
// The one-argument form uses the decimal separator of the regional
// settings in force (the comma in the shop); the other takes it explicitly.
//
// Throws qv::ConversionError, message "'<kept text>' is not a valid floating
// point value", when nothing is left but an optional sign (no digit and no
// separator), or when the number is too large for a double.
double ParseAmountText(const QString& text);
double ParseAmountText(const QString& text, QChar decimalSeparator);

// Brazilian-style number text as a number literal: every "." dropped and
// every "," turned into "."; all other characters are copied unchanged and
// nothing is checked ("1.234,56" gives "1234.56", "12.50" gives "1250").
// Meant for display and comparison of the normalised text only: never paste
// the result into SQL, bind the number from ParseDecimalComma instead.
QString DecimalCommaToDot(const QString& text);

// The number DecimalCommaToDot(text) stands for, to be bound as a query
// parameter. Blanks around the text are ignored; what remains must be an
// optional sign, digits and at most one decimal point with at least one
// digit ("1.234,56" gives 1234.56, "12.50" gives 1250). Anything else (empty
// text, letters, inner blanks, a second comma) gives no value, and the
// caller reports the typed value as invalid.
std::optional<double> ParseDecimalComma(const QString& text);

} // namespace qv
