#pragma once
#include <QString>
#include <optional>

namespace qv {

// Rounds to `decimals` places half away from zero, working on the shortest
// decimal text that reads back as the same double (12.345 -> 12.35), so an
// amount typed as 12,345 rounds the way the operator expects.
double RoundHalfAway(double value, int decimals);

// Fixed-point text with '.' as decimal point, rounded as RoundHalfAway.
QString FormatFixed(double value, int decimals);

// Number pictures as the shop's screens and printouts use them:
// "#,##0.00", "0.00", "000,000,000", "R$ #,##0.00". '0' is a required digit,
// '#' an optional one, ',' asks for thousands grouping and '.' marks the
// decimal point; the output uses the regional separators. Other characters
// are copied as they stand. A ';' splits positive;negative;zero sections.
QString FormatFloat(const QString& picture, double value);

// The general number text: at most 15 significant digits, trailing zeros
// dropped, the regional decimal separator ("15,5", "3", "-0,25"), and the
// scientific form ("1,5E20", "1E-7") only for more than 15 whole digits or
// values below 0,00001.
QString FloatToStr(double value);

// Reads a number written with the regional decimal separator (a '.' is read
// as decimal point too when no regional separator is present). Leading and
// trailing blanks are ignored; anything else makes the result empty.
std::optional<double> StrToFloat(const QString& text);

} // namespace qv
