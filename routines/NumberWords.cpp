/*
 * Spells whole numbers and amounts in Portuguese. NumeroExtenso splits off the leading decimal
 * group, spells it from the tables or by calling itself, and appends the rest; the empty text for
 * 0 lets exact multiples end without a special case. ValorExtenso checks the range, rounds to
 * whole centavos once, then spells reais and centavos separately. The blanks inside the pieces are
 * part of the printed result, so removing one changes the text.
 */
#include "routines/NumberWords.h"

#include "platform/core/RangeError.h"
#include "platform/locale/NumberFormat.h"

#include <array>

namespace qv {

namespace {

const std::array<const char*, 19> unitWords = {
    "um",     "dois",      "três",      "quatro",  "cinco",   "seis",  "sete",
    "oito",   "nove",      "dez",       "onze",    "doze",    "treze", "quatorze",
    "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};

const std::array<const char*, 9> tensWords = {
    "dez", "vinte", "trinta", "quarenta", "cinqüenta", "sessenta", "setenta", "oitenta", "noventa"};

// Entry n / 100 - 1 names the hundreds of n. The first entry keeps that index aligned: 100 to 199
// are answered before the lookup.
const std::array<const char*, 9> hundredsWords = {"cem",          "duzentos",   "trezentos",
                                                  "quatrocentos", "quinhentos", "seiscentos",
                                                  "setecentos",   "oitocentos", "novecentos"};

constexpr double lowestAmount = 0.01;
// The whole part is the largest 32-bit unsigned number, so the reais fit the argument of
// NumeroExtenso.
constexpr double highestAmount = 4294967295.99;

QString word(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Whole centavos of a positive amount, rounded half to even on its decimal
// value (0.125 gives 12, 0.135 gives 14, 1.005 gives 100).
std::uint64_t roundedCents(double amount) {
    // Dropping the point from a text with two decimals multiplies by 100 without binary rounding:
    // "21.30" reads as 2130.
    const QString text = RoundDecimalText(ShortestDecimalText(amount), 2, HalfRounding::ToEven)
                             .remove(QLatin1Char('.'));
    return text.toULongLong();
}

} // namespace

QString NumeroExtenso(std::uint32_t n) {
    if (n == 0)
        return QString();
    if (n <= 19)
        return word(unitWords[n - 1]);
    if (n <= 99) {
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
    // 21300 splits into 21 and 300 and gives "vinte e um mil trezentos ".
    if (n <= 999999)
        return NumeroExtenso(n / 1000) + QStringLiteral(" mil ") + NumeroExtenso(n % 1000);
    if (n <= 999999999) {
        // The singular belongs to a leading group of 1, so it holds up to 1999999: 1500000 starts
        // with "um milhão ".
        const QString scale =
            n <= 1999999 ? QStringLiteral(" milhão ") : QStringLiteral(" milhões ");
        return NumeroExtenso(n / 1000000) + scale + NumeroExtenso(n % 1000000);
    }
    // A 32-bit number leaves a leading group of 1 to 4 here, so no larger scale is needed.
    const QString scale =
        n <= 1999999999u ? QStringLiteral(" bilhão ") : QStringLiteral(" bilhões ");
    return NumeroExtenso(n / 1000000000) + scale + NumeroExtenso(n % 1000000000);
}

QString ValorExtenso(double amount) {
    // Written as a negated range test because NaN fails both comparisons and must reach the throw.
    if (!(amount >= lowestAmount && amount <= highestAmount)) {
        throw RangeError(
            QStringLiteral("%1 Valor fora da faixa %2..%3")
                .arg(FloatToStr(amount), FloatToStr(lowestAmount), FloatToStr(highestAmount)));
    }

    // Rounding comes before the split, since a fraction rounded by itself could reach 100
    // centavos.
    const std::uint64_t cents = roundedCents(amount);
    const auto reais = static_cast<std::uint32_t>(cents / 100);
    const auto centavos = static_cast<std::uint32_t>(cents % 100);

    // With no whole reais this is empty and neither currency word nor " e " is added: 0.50 gives
    // "cinqüenta  centavos".
    QString text = NumeroExtenso(reais);
    if (reais == 1)
        text += QStringLiteral(" real");
    else if (reais > 1)
        text += QStringLiteral(" reais");

    if (centavos != 0) {
        if (reais != 0)
            text += QStringLiteral(" e ");
        text += NumeroExtenso(centavos);
        text += centavos == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos");
    }
    return text;
}

} // namespace qv
