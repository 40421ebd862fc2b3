/*
 * Exercises three routines that read amounts typed with a decimal comma. ParseAmountText is
 * lenient: it drops what it cannot use and raises ConversionError when no number is left.
 * ParseDecimalComma judges the text as a whole and gives an empty optional when it is no number.
 * DecimalCommaToDot only swaps separators and passes other characters through. The default
 * separator of ParseAmountText comes from RegionalSettings, which is shared by the whole process,
 * so a test that installs other settings must reset them before the next one runs.
 */
#include "platform/core/ConversionError.h"
#include "platform/locale/RegionalSettings.h"
#include "routines/AmountText.h"

#include <gtest/gtest.h>

#include <cmath>

using qv::DecimalCommaToDot;
using qv::ParseAmountText;
using qv::ParseDecimalComma;

namespace {

struct AmountCase {
    const char* text;
    double expected;
};

class ParseAmountTextTable : public testing::TestWithParam<AmountCase> {};

// The sign counts only as the very first character: " -5" gives 5 because a blank stands before
// the minus, and "12-3" gives 123. Of several separators the last one stays, so "12,3,4" becomes
// 123.4.
TEST_P(ParseAmountTextTable, KeepsDigitsLastSeparatorAndLeadingSign) {
    EXPECT_DOUBLE_EQ(ParseAmountText(QString::fromUtf8(GetParam().text)), GetParam().expected)
        << GetParam().text;
}

// These rows pass no separator and hold only while the regional one is a comma. The point is then
// just a dropped character: "10.5" gives 105 and "1,234.56" gives 1.23456. Exponents are not read
// either; "1e5" loses its letter and leaves 15.
INSTANTIATE_TEST_SUITE_P(
    CommaSeparator, ParseAmountTextTable,
    testing::Values(AmountCase{"1.234,56", 1234.56}, AmountCase{"R$ 15,00", 15},
                    AmountCase{"1,234.56", 1.23456}, AmountCase{"12,3,4", 123.4},
                    AmountCase{"1,234,56", 1234.56}, AmountCase{"-12,5", -12.5},
                    AmountCase{"+7", 7}, AmountCase{" -5", 5}, AmountCase{"12-3", 123},
                    AmountCase{"1e5", 15}, AmountCase{"12ab34", 1234}, AmountCase{"10.5", 105},
                    AmountCase{",", 0}, AmountCase{",5", 0.5}, AmountCase{"5,", 5},
                    AmountCase{"R$ 1.234.567,89", 1234567.89}));

TEST(ParseAmountText, LoneMinusSeparatorIsNegativeZero) {
    const double value = ParseAmountText(QStringLiteral("-,"));
    EXPECT_EQ(value, 0.0);
    // -0.0 compares equal to 0.0, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(value));
}

TEST(ParseAmountText, FullStopSeparatorKeepsTheRightMostPoint) {
    // An explicit separator swaps the roles: the comma is dropped here and the point stays, which
    // gives 1.23456.
    EXPECT_DOUBLE_EQ(ParseAmountText(QStringLiteral("1.234,56"), QLatin1Char('.')), 1.23456);
    EXPECT_DOUBLE_EQ(ParseAmountText(QStringLiteral("1,234.56"), QLatin1Char('.')), 1234.56);
}

TEST(ParseAmountText, FollowsTheRegionalDecimalSeparator) {
    qv::RegionalSettings dotted;
    dotted.decimalSeparator = QLatin1Char('.');
    dotted.thousandSeparator = QLatin1Char(',');
    qv::RegionalSettings::install(dotted);
    const double dottedValue = ParseAmountText(QStringLiteral("1,234.56"));
    // The value is read under the dotted settings and compared after the reset, so the last check
    // can show the same text falling back to the comma reading.
    qv::RegionalSettings::reset();
    EXPECT_DOUBLE_EQ(dottedValue, 1234.56);
    EXPECT_DOUBLE_EQ(ParseAmountText(QStringLiteral("1,234.56")), 1.23456);
}

// The message quotes what is left after filtering, not what was typed: "abc" is reported as '' and
// "+abc" as '+'.
TEST(ParseAmountText, NoNumberLeftRaisesConversionError) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "'' is not a valid floating point value"},
        {"abc", "'' is not a valid floating point value"},
        {"R$", "'' is not a valid floating point value"},
        {"-", "'-' is not a valid floating point value"},
        {"+abc", "'+' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        try {
            ParseAmountText(QString::fromUtf8(c.text));
            ADD_FAILURE() << "no conversion error for '" << c.text << "'";
        } catch (const qv::ConversionError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.text;
        }
    }
}

TEST(DecimalCommaToDot, DropsPointsAndTurnsCommasIntoPoints) {
    EXPECT_EQ(DecimalCommaToDot(QStringLiteral("1.234,56")), QStringLiteral("1234.56"));
    EXPECT_EQ(DecimalCommaToDot(QStringLiteral("12,5")), QStringLiteral("12.5"));
    EXPECT_EQ(DecimalCommaToDot(QStringLiteral("1.000")), QStringLiteral("1000"));
    // A point is taken as a thousands mark wherever it stands, so two digits after it do not make
    // it a decimal point.
    EXPECT_EQ(DecimalCommaToDot(QStringLiteral("12.50")), QStringLiteral("1250"));
    EXPECT_EQ(DecimalCommaToDot(QString()), QString());
    EXPECT_EQ(DecimalCommaToDot(QStringLiteral("a b,c")), QStringLiteral("a b.c"));
}

struct DecimalCase {
    const char* text;
    std::optional<double> expected;
};

class ParseDecimalCommaTable : public testing::TestWithParam<DecimalCase> {};

TEST_P(ParseDecimalCommaTable, GivesTheNumberOrNothing) {
    const std::optional<double> value = ParseDecimalComma(QString::fromUtf8(GetParam().text));
    // ASSERT leaves the test when only one side holds a number, so the expected value is not
    // dereferenced while empty.
    ASSERT_EQ(value.has_value(), GetParam().expected.has_value()) << GetParam().text;
    if (value) {
        EXPECT_DOUBLE_EQ(*value, *GetParam().expected) << GetParam().text;
    }
}

// Blanks around the number are ignored, and one side of the comma may be missing: ",5" and "7,"
// both count as whole numbers.
INSTANTIATE_TEST_SUITE_P(Numbers, ParseDecimalCommaTable,
                         testing::Values(DecimalCase{"1.234,56", 1234.56},
                                         DecimalCase{"12,5", 12.5}, DecimalCase{"1.000", 1000},
                                         DecimalCase{"12.50", 1250}, DecimalCase{" 12,5 ", 12.5},
                                         DecimalCase{"-5", -5}, DecimalCase{",5", 0.5},
                                         DecimalCase{"7,", 7}));

// Texts that used to reach the server as SQL: none gives a value, so none
// can change the statement.
INSTANTIATE_TEST_SUITE_P(
    NotNumbers, ParseDecimalCommaTable,
    testing::Values(DecimalCase{"", std::nullopt}, DecimalCase{"   ", std::nullopt},
                    DecimalCase{",", std::nullopt}, DecimalCase{"-", std::nullopt},
                    DecimalCase{"abc", std::nullopt}, DecimalCase{"1 000", std::nullopt},
                    DecimalCase{"12,3,4", std::nullopt}, DecimalCase{"--5", std::nullopt},
                    DecimalCase{"0 or 1=1", std::nullopt},
                    DecimalCase{"0); delete from rastro; --", std::nullopt}));

} // namespace
