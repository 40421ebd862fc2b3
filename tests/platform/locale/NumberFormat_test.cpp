/*
 * Pins down rounding and the conversion between numbers and text, mostly through tables of cases.
 * Rounding is checked on doubles and on decimal texts, where digits beyond a double's precision
 * must survive. The rest covers formatting by picture with Brazilian separators, and plain
 * conversion to text and back.
 */
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"

#include <gtest/gtest.h>

using namespace qv;

// Neither 1.005 nor 2.675 has an exact double: both are stored slightly below the half, and
// rounding the binary value would give 1.00 and 2.67. The expected 1.01 and 2.68 need the decision
// to be made on the decimal digits a person would read. Negative halves move away from zero too,
// so -0.5 becomes -1.
TEST(NumberFormat, RoundsHalfAwayOnTheDecimalValue) {
    struct Case {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {12.345, 2, 12.35}, {1.005, 2, 1.01},         {-12.345, 2, -12.35}, {2.675, 2, 2.68},
        {0.125, 2, 0.13},   {12.344, 2, 12.34},       {99.995, 2, 100.0},   {0.5, 0, 1.0},
        {-0.5, 0, -1.0},    {1234.5678, 3, 1234.568},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundHalfAway(c.value, c.decimals), c.expected)
            << c.value << " @" << c.decimals;
    EXPECT_EQ(FormatFixed(12.3450, 2), QStringLiteral("12.35"));
    // A negative value that rounds to zero loses its sign.
    EXPECT_EQ(FormatFixed(-0.001, 2), QStringLiteral("0.00"));
    EXPECT_EQ(FormatFixed(0.0, 2), QStringLiteral("0.00"));
}

TEST(NumberFormat, RoundsDecimalTextsOfAnyLength) {
    using H = HalfRounding;
    // The half rule matters on exact ties alone: to even, 0.125 gives 0.12 and 0.135 gives 0.14,
    // as 2 and 4 are the even neighbours. An empty expected text means the input is refused, as
    // with two points, an exponent or a bare sign.
    struct Case {
        const char* text;
        int decimals;
        H half;
        const char* expected;
    } cases[] = {
        {"12.345", 2, H::AwayFromZero, "12.35"},
        {"12.345", 2, H::ToEven, "12.34"},
        {"0.125", 2, H::ToEven, "0.12"},
        {"0.135", 2, H::ToEven, "0.14"},
        {"0.1251", 2, H::ToEven, "0.13"}, // above the half: no tie
        {"-0.125", 2, H::AwayFromZero, "-0.13"},
        {"0.995", 2, H::ToEven, "1.00"}, // the carry runs into the whole part
        {"999.995", 2, H::AwayFromZero, "1000.00"},
        {"-0.004", 2, H::AwayFromZero, "0.00"}, // no "-0.00"
        {"2.5", 0, H::ToEven, "2"},
        {"3.5", 0, H::ToEven, "4"},
        {".5", 0, H::AwayFromZero, "1"},
        {"+7", 3, H::AwayFromZero, "7.000"},
        {"12345678901234567890.123456789012345678905", 20, H::AwayFromZero,
         "12345678901234567890.12345678901234567891"},
        {"1.2.3", 2, H::AwayFromZero, ""},
        {"1e5", 2, H::AwayFromZero, ""},
        {"-", 2, H::AwayFromZero, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundDecimalText(QString::fromLatin1(c.text), c.decimals, c.half),
                  QString::fromLatin1(c.expected))
            << c.text << " @" << c.decimals;

    EXPECT_EQ(ShortestDecimalText(12.345), QStringLiteral("12.345"));
    // Written out in full, with no exponent however small or large the value; FloatToStr below
    // turns the same size of number into "1E-7".
    EXPECT_EQ(ShortestDecimalText(-1e-7), QStringLiteral("-0.0000001"));
    EXPECT_EQ(ShortestDecimalText(1.5e20), QStringLiteral("150000000000000000000"));
    EXPECT_EQ(ShortestDecimalText(0.0), QStringLiteral("0"));
}

TEST(NumberFormat, PicturesUseBrazilianSeparators) {
    // Pictures are written with a comma for thousands and a point for decimals, and the output
    // swaps them. A "0" forces a digit and "#" shows one only if needed, so 2.5 under "#,##0.##"
    // gives "2,5". Rounding comes before grouping: 999.995 becomes "1.000,00". A part after ";"
    // serves negative values and brings its own marks, so -2 shows as "(2,00)" with no minus sign.
    struct Case {
        const char* picture;
        double value;
        const char* expected;
    } cases[] = {
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", 0.0, "0,00"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"#,##0.00", 999.995, "1.000,00"},
        {"0.00", 3.14159, "3,14"},
        {"000,000,000", 123.0, "000.000.123"},
        {"0000", 42.0, "0042"},
        {"000000", 7.0, "000007"},
        {"R$ #,##0.00", 15.0, "R$ 15,00"},
        {"#,##0.##", 2.5, "2,5"},
        {"#,##0.00;(#,##0.00)", -2.0, "(2,00)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromLatin1(c.picture), c.value),
                  QString::fromUtf8(c.expected))
            << c.picture << " " << c.value;
}

TEST(NumberFormat, FloatTextRoundTrips) {
    EXPECT_EQ(FloatToStr(15.5), QStringLiteral("15,5"));
    EXPECT_EQ(FloatToStr(3.0), QStringLiteral("3"));
    EXPECT_EQ(FloatToStr(0.1), QStringLiteral("0,1"));
    // The sum is 0.30000000000000004 as a double; the text leaves that stray last digit out.
    EXPECT_EQ(FloatToStr(0.1 + 0.2), QStringLiteral("0,3"));
    EXPECT_EQ(FloatToStr(-1234.5678), QStringLiteral("-1234,5678"));
    EXPECT_EQ(FloatToStr(1.5e20), QStringLiteral("1,5E20"));
    EXPECT_EQ(FloatToStr(1e-7), QStringLiteral("1E-7"));
    // Small values stay in plain notation here, while 1e-7 above already takes an exponent.
    EXPECT_EQ(FloatToStr(0.00012), QStringLiteral("0,00012"));
    // Blanks around the number are ignored, and either a comma or a point is taken as the decimal
    // mark.
    EXPECT_EQ(StrToFloat(QStringLiteral(" 15,5 ")).value(), 15.5);
    EXPECT_EQ(StrToFloat(QStringLiteral("15.5")).value(), 15.5);
    EXPECT_FALSE(StrToFloat(QStringLiteral("abc")).has_value());
    // Empty text gives no value, which callers can tell apart from a zero.
    EXPECT_FALSE(StrToFloat(QString()).has_value());
}
