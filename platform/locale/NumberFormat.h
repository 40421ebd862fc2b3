#pragma once
#include <QString>
#include <optional>

namespace qv {

// How a value exactly halfway between two results rounds.
enum class HalfRounding {
    AwayFromZero, // 12.345 -> 12.35, -0.125 -> -0.13: amounts in figures
    ToEven,       // 0.125 -> 0.12, 0.135 -> 0.14
};

// The one rounding routine of the program: rounds a plain decimal text
// (optional sign, digits, optional '.' and digits: "-12.345", "0.5", "7")
// to `decimals` places on its decimal digits, of any length, and returns it
// with exactly that many decimals and '.' as decimal point ("12.35"). A
// result that rounds to zero has no sign. Any other text gives the empty
// text.
QString RoundDecimalText(const QString& text, int decimals,
                         HalfRounding half = HalfRounding::AwayFromZero);

// The shortest decimal text that reads back as the same double, in plain
// notation with '.' as decimal point: 12.345 -> "12.345", 1e-7 ->
// "0.0000001". The value as it was typed or stored; empty for NaN and
// infinities.
QString ShortestDecimalText(double value);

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

// The picture of amounts in reais on the shop's screens, grids and
// printouts: "#,##0.00" (1.234,56).
const QString& MoneyPicture();
// A value in the money picture.
QString FormatMoney(double value);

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
