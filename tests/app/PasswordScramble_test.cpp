/*
 * Checks ScrambleText, which shifts each byte by an amount that depends on its position, and
 * checks that one mode undoes the other. Most cases share one key built from PasswordScrambleKey.
 * Expected bytes are written out or computed from the shift, so an error made alike in both
 * directions would still show.
 */
#include "app/PasswordScramble.h"
#include "platform/core/AppError.h"

#include <gtest/gtest.h>

using qv::PasswordScrambleKey;
using qv::ScrambleText;

namespace {

const QByteArray key(PasswordScrambleKey);

// Shifts here run 8, 9, 10, 11, 12: 'A' (65) less 8 is '9' (57), and 'N' (78) less 12 is 'B' (66).
TEST(ScrambleText, CriptSubtractsThePositionShift) {
    EXPECT_EQ(ScrambleText("ADMIN", key, QStringLiteral("cript")), QByteArray("9;C>B"));
    EXPECT_EQ(ScrambleText(QByteArray(), key, QStringLiteral("cript")), QByteArray());
}

TEST(ScrambleText, ShiftRunsFrom8To22AndStartsAgainAtPosition16) {
    // Seventeen equal bytes make each difference the shift itself and reach two positions past the
    // 15-step cycle.
    const QByteArray text(17, 'z');
    const QByteArray scrambled = ScrambleText(text, key, QStringLiteral("cript"));
    ASSERT_EQ(scrambled.size(), text.size());
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(static_cast<unsigned char>(scrambled[i]), 'z' - (8 + i)) << "position " << i + 1;
    EXPECT_EQ(static_cast<unsigned char>(scrambled[15]), 'z' - 8);
    EXPECT_EQ(static_cast<unsigned char>(scrambled[16]), 'z' - 9);
}

TEST(ScrambleText, DescriptAddsAndAnyOtherModeSubtracts) {
    EXPECT_EQ(ScrambleText("9;C>B", key, QStringLiteral("descript")), QByteArray("ADMIN"));
    EXPECT_EQ(ScrambleText("ADMIN", key, QStringLiteral("anything")), QByteArray("9;C>B"));
    // The mode must be exactly "descript".
    EXPECT_EQ(ScrambleText("ADMIN", key, QStringLiteral("DESCRIPT")), QByteArray("9;C>B"));
}

TEST(ScrambleText, RoundTripsEveryByteValueWrappingModulo256) {
    QByteArray everyByte;
    // The counter is an int because a char could not reach 256 to end the loop.
    for (int b = 0; b < 256; ++b)
        everyByte += static_cast<char>(b);
    const QByteArray scrambled = ScrambleText(everyByte, key, QStringLiteral("cript"));
    // Byte 0 at position 1 wraps below zero to 256 - 8.
    EXPECT_EQ(static_cast<unsigned char>(scrambled[0]), 248);
    EXPECT_EQ(ScrambleText(scrambled, key, QStringLiteral("descript")), everyByte);
    // Only the key's length matters.
    EXPECT_EQ(ScrambleText(scrambled, QByteArray("ABCDEFGHIJKLMNO"), QStringLiteral("descript")),
              everyByte);
}

// An empty text gives an empty result, but an empty key throws.
TEST(ScrambleText, RefusesAnEmptyKey) {
    EXPECT_THROW(ScrambleText("ADMIN", QByteArray(), QStringLiteral("cript")), qv::AppError);
}

} // namespace
