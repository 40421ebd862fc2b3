/*
 * Checks the lookups between enum values and their text codes, first on a small table made to be
 * awkward, then on the state codes. The table functions search pairs and the last match wins, in
 * both directions; the array function goes by ordinal. Unknown input is answered with a fallback,
 * an empty text or -1, and the tests fix which one applies where.
 */
#include "nfe/model/CodeConversion.h"
#include "nfe/model/StateCodes.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace qv::nfe;

namespace {

// The ordinals run from 0 to 3, which matters for the lookup by array position.
enum class Sample : int { first, second, third, fourth };

// Deliberately out of ordinal order, with a value in two pairs, a code in
// two pairs and an empty code.
constexpr TEnumCodePair<Sample> kSample[] = {
    {"B", Sample::second}, {"a", Sample::first},  {"", Sample::third},
    {"x", Sample::third},  {"A", Sample::fourth},
};

// The flag is cleared before each call, so a true can only have been set by that call.
TEST(CodeConversion, ReadingComparesIgnoringCaseAndLastMatchWins) {
    bool ok = false;
    EXPECT_EQ(TextToEnumValue(ok, QStringLiteral("b"), kSample), Sample::second);
    EXPECT_TRUE(ok);
    // "a" and "A" both match; the later pair decides.
    ok = false;
    EXPECT_EQ(TextToEnumValue(ok, QStringLiteral("a"), kSample), Sample::fourth);
    EXPECT_TRUE(ok);
    ok = false;
    EXPECT_EQ(TextToEnumValue(ok, QString(), kSample), Sample::third);
    EXPECT_TRUE(ok);
}

// The fallback is Sample::second because its pair stands first in the table, although
// Sample::first is value 0. Reordering a table therefore changes its fallback. Blanks are not
// trimmed and "BB" does not match "B".
TEST(CodeConversion, UnknownTextFallsBackToFirstPairNotFirstValue) {
    for (const char* text : {"z", " B", "B ", "BB"}) {
        bool ok = true;
        EXPECT_EQ(TextToEnumValue(ok, QString::fromLatin1(text), kSample), Sample::second) << text;
        EXPECT_FALSE(ok) << text;
    }
}

// Sample::third has the pairs "" and "x", and the later one is written. A value without a pair
// gives an empty text.
TEST(CodeConversion, WritingTakesLastPairOfTheValueAndEmptyWhenUnmapped) {
    EXPECT_EQ(EnumValueToText(Sample::third, kSample), QStringLiteral("x"));
    EXPECT_EQ(EnumValueToText(Sample::first, kSample), QStringLiteral("a"));
    constexpr TEnumCodePair<Sample> partial[] = {{"1", Sample::first}};
    EXPECT_EQ(EnumValueToText(Sample::second, partial), QString());
}

TEST(CodeConversion, ArrayTextByOrdinalAndEmptyOutsideTheArray) {
    constexpr const char* texts[] = {"zero", "um", "dois"};
    const std::span<const char* const> span(texts);
    EXPECT_EQ(EnumValueToArrayText(Sample::third, span), QStringLiteral("dois"));
    // Ordinal 3 is one past the three texts.
    EXPECT_EQ(EnumValueToArrayText(Sample::fourth, span), QString());
    // The enum has int as its fixed underlying type, so -1 is a valid value to cast and must be
    // caught as being below the array.
    EXPECT_EQ(EnumValueToArrayText(static_cast<Sample>(-1), span), QString());
}

TEST(StateCodes, AbbreviationsAndCodesBothWays) {
    EXPECT_EQ(UFToCUF(QStringLiteral("SP")), 35);
    EXPECT_EQ(UFToCUF(QStringLiteral("AC")), 12);
    EXPECT_EQ(UFToCUF(QStringLiteral("TO")), 17);
    // Unlike the code tables above, the abbreviations must match in case and without blanks.
    EXPECT_EQ(UFToCUF(QStringLiteral("sp")), -1);
    EXPECT_EQ(UFToCUF(QStringLiteral("SP ")), -1);
    EXPECT_EQ(UFToCUF(QString()), -1);
    EXPECT_EQ(CUFToUF(53), QStringLiteral("DF"));
    EXPECT_EQ(CUFToUF(43), QStringLiteral("RS"));
    EXPECT_EQ(CUFToUF(0), QString());
    EXPECT_EQ(CUFToUF(99), QString());
}

TEST(StateCodes, EveryStateRoundTrips) {
    const QStringList states =
        QStringLiteral(
            "AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR SC SP SE TO")
            .split(QLatin1Char(' '));
    QSet<int> codes;
    for (const QString& uf : states) {
        const int code = UFToCUF(uf);
        // Also rules out the -1 of an unknown abbreviation.
        EXPECT_GT(code, 10) << qPrintable(uf);
        EXPECT_EQ(CUFToUF(code), uf);
        codes.insert(code);
    }
    // A code shared by two states would leave fewer than 27 in the set.
    EXPECT_EQ(codes.size(), 27);
}

} // namespace
