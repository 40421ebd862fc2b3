/*
 * Spells an amount of money in Portuguese words of reais and centavos. ValorExtenso checks the
 * range, has roundedCents turn the double into whole centavos, splits these by 100 and spells both
 * parts through NumeroExtenso. That function cuts the number into billions, millions, thousands,
 * hundreds and tens and calls itself on the pieces. generalFormat serves only the text of the
 * range error.
 */
#include "app/NumberWords.h"

#include "app/RangeError.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace qv {

namespace {

// Indexed by n - 1, so 1 gives "um" and 19 "dezenove". Zero has no word and must be caught before
// the lookup.
const std::array<const char*, 19> unitWords = {
    "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove", "dez",
    "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete", "dezoito",
    "dezenove"};

const std::array<const char*, 9> tensWords = {
    "dez", "vinte", "trinta", "quarenta", "cinqüenta", "sessenta", "setenta", "oitenta",
    "noventa"};

const std::array<const char*, 9> hundredsWords = {
    "cem", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos",
    "setecentos", "oitocentos", "novecentos"};

constexpr double lowestAmount = 0.01;
// The whole part is the largest 32-bit unsigned number, so the casts in ValorExtenso cannot
// overflow.
constexpr double highestAmount = 4294967295.99;

QString word(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Number in the general format of the regional settings: at most 15
// significant digits, trailing zeros dropped, decimal comma, and the
// scientific form ("1,5E20", "1E-7") only when the value has more than 15
// whole digits or is below 0,00001.
QString generalFormat(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");

    // Precision 14 means one digit before the point and 14 after it, the 15 significant digits.
    // The sign is taken off here and put back when the result is started.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                       std::chars_format::scientific, 14);
    const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
    // text is "d.ddddddddddddde[+-]xx"
    const std::size_t ePosition = text.find('e');
    std::string digits;
    for (char c : text.substr(0, ePosition))
        if (c != '.')
            digits += c;
    int exponent = 0;
    const std::string_view exponentText = text.substr(ePosition + 1);
    // from_chars accepts a minus but no leading plus, so a plus is stepped over.
    std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                    exponentText.data() + exponentText.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    QString result = value < 0 ? QStringLiteral("-") : QString();
    if (exponent >= 15 || exponent < -5) {
        result += QLatin1Char(digits[0]);
        if (digits.size() > 1)
            result += QLatin1Char(',') + QString::fromLatin1(digits.substr(1));
        result += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent >= 0) {
        const auto wholeDigits = static_cast<std::size_t>(exponent) + 1;
        // 1500 has the digits "15" and exponent 3, so four whole digits are due and two zeros are
        // added.
        if (digits.size() <= wholeDigits) {
            result += QString::fromLatin1(digits)
                      + QString(static_cast<qsizetype>(wholeDigits - digits.size()), QLatin1Char('0'));
        } else {
            result += QString::fromLatin1(digits.substr(0, wholeDigits)) + QLatin1Char(',')
                      + QString::fromLatin1(digits.substr(wholeDigits));
        }
    } else {
        // 0.01 has the digit "1" and exponent -2, so one zero follows the comma: "0,01".
        result += QStringLiteral("0,") + QString(-exponent - 1, QLatin1Char('0'))
                  + QString::fromLatin1(digits);
    }
    return result;
}

// Whole centavos of a positive amount, rounded half away from zero on the
// shortest decimal text of the double. Reading the binary value directly
// would turn 1.005 into 1.00499999... and round the wrong way, and taking
// frac(x) * 100 can carry into 100 centavos.
std::uint64_t roundedCents(double amount)
{
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed);
    const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);

    std::uint64_t cents = 0;
    for (char c : whole)
        cents = cents * 10 + static_cast<std::uint64_t>(c - '0');
    // Missing decimals count as 0, so 2.5 becomes 250.
    for (std::size_t i = 0; i < 2; ++i)
        cents = cents * 10 + (i < fraction.size() ? static_cast<std::uint64_t>(fraction[i] - '0') : 0);
    // The third decimal alone decides: 1.005 gives 101, and 0.999 gives 100, a full real.
    if (fraction.size() > 2 && fraction[2] >= '5')
        ++cents;
    return cents;
}

} // namespace

// Zero gives an empty text so that an empty group adds nothing: 2000000 is "dois", " milhões " and
// "". Whole tens and hundreds end in a blank and 101 to 199 begin with one; the result is not
// trimmed.
QString NumeroExtenso(std::uint32_t n)
{
    if (n == 0)
        return QString();
    if (n <= 19)
        return word(unitWords[n - 1]);
    if (n <= 99) {
        // 47 takes index 3, "quarenta", then " e " and the word for 7.
        const QString tens = word(tensWords[n / 10 - 1]);
        if (n % 10 == 0)
            return tens + QLatin1Char(' ');
        return tens + QStringLiteral(" e ") + NumeroExtenso(n % 10);
    }
    if (n == 100)
        return QStringLiteral("cem ");
    if (n <= 199)
        return QStringLiteral(" cento e ") + NumeroExtenso(n % 100);
    if (n <= 999) {
        const QString hundreds = word(hundredsWords[n / 100 - 1]);
        if (n % 100 == 0)
            return hundreds + QLatin1Char(' ');
        return hundreds + QStringLiteral(" e ") + NumeroExtenso(n % 100);
    }
    if (n <= 999999)
        return NumeroExtenso(n / 1000) + QStringLiteral(" mil ") + NumeroExtenso(n % 1000);
    if (n <= 999999999) {
        // The singular holds while n / 1000000 is 1, that is up to 1999999.
        const QString scale = n <= 1999999 ? QStringLiteral(" milhão ") : QStringLiteral(" milhões ");
        return NumeroExtenso(n / 1000000) + scale + NumeroExtenso(n % 1000000);
    }
    const QString scale = n <= 1999999999u ? QStringLiteral(" bilhão ") : QStringLiteral(" bilhões ");
    return NumeroExtenso(n / 1000000000) + scale + NumeroExtenso(n % 1000000000);
}

QString ValorExtenso(double amount)
{
    // Written as a negated test because comparisons with NaN are false, so NaN is refused here
    // too.
    if (!(amount >= lowestAmount && amount <= highestAmount)) {
        throw RangeError(QStringLiteral("%1 Valor fora da faixa %2..%3")
                             .arg(generalFormat(amount), generalFormat(lowestAmount),
                                  generalFormat(highestAmount)));
    }

    // Rounding comes before the split, so 1.999 becomes 200 centavos and reads as two reais, not
    // as one real and 100 centavos.
    const std::uint64_t cents = roundedCents(amount);
    const auto reais = static_cast<std::uint32_t>(cents / 100);
    const auto centavos = static_cast<std::uint32_t>(cents % 100);

    QString text = NumeroExtenso(reais);
    if (reais == 1)
        text += QStringLiteral(" real");
    else if (reais > 1)
        text += QStringLiteral(" reais");

    if (centavos != 0) {
        // Below one real the text is still empty, so there is nothing to join.
        if (reais != 0)
            text += QStringLiteral(" e ");
        text += NumeroExtenso(centavos);
        text += centavos == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos");
    }
    return text;
}

} // namespace qv
