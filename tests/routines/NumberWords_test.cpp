/*
 * Checks Portuguese wording for whole numbers (NumeroExtenso) and for money (ValorExtenso), down
 * to the exact blanks. The money tables cover singular and plural, omitted zero parts, and
 * rounding to centavos by the decimal value. Amounts outside 0.01 to 4294967295.99 must raise
 * RangeError, with the refused value at the front of the message. The upper limit matches the
 * 32-bit numbers that NumeroExtenso takes.
 */
#include "platform/core/RangeError.h"
#include "routines/NumberWords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using qv::NumeroExtenso;
using qv::ValorExtenso;

namespace {

struct NumberCase {
    std::uint32_t n;
    const char* words;
};

class NumeroExtensoTable : public testing::TestWithParam<NumberCase> {};

// Blanks are part of the result. A round ten or hundred ends in one ("vinte ", "cem "), while
// "cento" also starts with one. That is why 1150 has two blanks in the middle: "um mil " is
// followed by " cento e cinqüenta ".
TEST_P(NumeroExtensoTable, WritesWordsWithTheirOwnBlanks) {
    EXPECT_EQ(NumeroExtenso(GetParam().n), QString::fromUtf8(GetParam().words));
}

// Zero gives an empty text, and groups of three digits that are zero add nothing, so 2000000001 is
// just "dois bilhões um". The last row is the largest value a 32-bit unsigned number can hold.
INSTANTIATE_TEST_SUITE_P(
    Words, NumeroExtensoTable,
    testing::Values(
        NumberCase{0, ""}, NumberCase{1, "um"}, NumberCase{14, "quatorze"},
        NumberCase{19, "dezenove"}, NumberCase{20, "vinte "}, NumberCase{21, "vinte e um"},
        NumberCase{50, "cinqüenta "}, NumberCase{99, "noventa e nove"}, NumberCase{100, "cem "},
        NumberCase{101, " cento e um"}, NumberCase{150, " cento e cinqüenta "},
        NumberCase{200, "duzentos "}, NumberCase{999, "novecentos e noventa e nove"},
        NumberCase{1000, "um mil "}, NumberCase{1150, "um mil  cento e cinqüenta "},
        NumberCase{1000000, "um milhão "}, NumberCase{1500000, "um milhão quinhentos  mil "},
        NumberCase{2000000, "dois milhões "}, NumberCase{1000000000, "um bilhão "},
        NumberCase{2000000001, "dois bilhões um"},
        NumberCase{4294967295u, "quatro bilhões duzentos e noventa e quatro milhões novecentos e "
                                "sessenta e sete mil duzentos e noventa e cinco"}));

struct AmountCase {
    double amount;
    const char* words;
};

class ValorExtensoTable : public testing::TestWithParam<AmountCase> {};

TEST_P(ValorExtensoTable, WritesReaisAndCentavos) {
    EXPECT_EQ(ValorExtenso(GetParam().amount), QString::fromUtf8(GetParam().words))
        << "amount " << GetParam().amount;
}

// A part that is zero is left out together with its " e ": 2.00 names no centavos and 0.50 no
// reais. The double blank in "cem  reais" is the one that ends "cem " plus the one before the
// unit.
INSTANTIATE_TEST_SUITE_P(
    Amounts, ValorExtensoTable,
    testing::Values(AmountCase{1.00, "um real"}, AmountCase{2.00, "dois reais"},
                    AmountCase{0.50, "cinqüenta  centavos"}, AmountCase{0.01, "um centavo"},
                    AmountCase{1.01, "um real e um centavo"},
                    AmountCase{21.30, "vinte e um reais e trinta  centavos"},
                    AmountCase{100.00, "cem  reais"}, AmountCase{1000.00, "um mil  reais"},
                    AmountCase{4294967295.99,
                               "quatro bilhões duzentos e noventa e quatro milhões novecentos e "
                               "sessenta e sete mil duzentos e noventa e cinco reais e noventa e "
                               "nove centavos"}));

// Amounts whose binary double lies just below the decimal value: their
// centavos come from the decimal value, never from a truncated or
// binary-rounded fraction.
INSTANTIATE_TEST_SUITE_P(
    BinaryFractions, ValorExtensoTable,
    testing::Values(
        AmountCase{0.29, "vinte e nove centavos"}, AmountCase{1.13, "um real e treze centavos"},
        AmountCase{19.99, "dezenove reais e noventa e nove centavos"},
        AmountCase{1234567.89, "um milhão duzentos e trinta e quatro mil quinhentos e sessenta "
                               "e sete reais e oitenta e nove centavos"},
        AmountCase{1.001, "um real"}, // never "um real e  centavos"
        // Halves of a centavo go to the even neighbour, on the
        // value as typed: 0.135 is stored just above the half,
        // 1.005 just below it; neither decides the rounding.
        AmountCase{0.125, "doze centavos"}, AmountCase{0.135, "quatorze centavos"},
        AmountCase{1.005, "um real"}, AmountCase{10.575, "dez reais e cinqüenta e oito centavos"},
        AmountCase{0.1251, "treze centavos"},
        // Rounding the centavos may carry into the reais: never "cem centavos".
        AmountCase{0.995, "um real"}, AmountCase{2.995, "três reais"},
        AmountCase{99.995, "cem  reais"}));

struct OutOfRange {
    double amount;
    const char* message;
};

class ValorExtensoRange : public testing::TestWithParam<OutOfRange> {};

// The message starts with the amount in its short form with a decimal comma, switching to an
// exponent for very large or small values: 1e20 reads "1E20" and 0.0000015 reads "1,5E-6".
// message() and what() must carry the same text.
TEST_P(ValorExtensoRange, RaisesRangeErrorInGeneralFormat) {
    try {
        ValorExtenso(GetParam().amount);
        FAIL() << "no range error for " << GetParam().amount;
    } catch (const qv::RangeError& error) {
        EXPECT_EQ(error.message(), QString::fromUtf8(GetParam().message));
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

// The limits apply to the amount before rounding: 0.009 would round to one centavo, yet it is
// refused. NaN needs its own row because every ordered comparison with it is false, so a plain
// "below or above" test would let it through.
INSTANTIATE_TEST_SUITE_P(
    Limits, ValorExtensoRange,
    testing::Values(OutOfRange{0, "0 Valor fora da faixa 0,01..4294967295,99"},
                    OutOfRange{-5.00, "-5 Valor fora da faixa 0,01..4294967295,99"},
                    OutOfRange{0.009, "0,009 Valor fora da faixa 0,01..4294967295,99"},
                    OutOfRange{4294967296.0, "4294967296 Valor fora da faixa 0,01..4294967295,99"},
                    OutOfRange{-1234.5678, "-1234,5678 Valor fora da faixa 0,01..4294967295,99"},
                    OutOfRange{1e20, "1E20 Valor fora da faixa 0,01..4294967295,99"},
                    OutOfRange{0.0000015, "1,5E-6 Valor fora da faixa 0,01..4294967295,99"},
                    OutOfRange{std::numeric_limits<double>::quiet_NaN(),
                               "NAN Valor fora da faixa 0,01..4294967295,99"}));

TEST(ValorExtensoRange, AcceptsBothEndsOfTheRange) {
    EXPECT_NO_THROW(ValorExtenso(0.01));
    EXPECT_NO_THROW(ValorExtenso(4294967295.99));
    // The next double above the limit is only about 0.0000005 larger and would round to the same
    // centavos. It must still be refused, so the check has to compare the amount itself, not its
    // rounded value.
    EXPECT_THROW(ValorExtenso(std::nextafter(4294967295.99, 1e10)), qv::RangeError);
}

} // namespace
