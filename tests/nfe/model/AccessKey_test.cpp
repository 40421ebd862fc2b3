/*
 * Builds 44-digit access keys, checks them and takes them apart again. Most tests start from one
 * known key, kKey, or build a variation of it, and compare by position: state (2 digits), year and
 * month (4), issuer (14), model (2), series (3), number (9), emission type (1), numeric code (8)
 * and check digit (1). Building and checking are tested against each other, with fixed digits
 * where the result is known.
 */
#include "nfe/model/AccessKey.h"

#include <gtest/gtest.h>

using namespace qv::nfe;

namespace {

// Reads as 35, 2403, 11222333000181, 55, 001, 000000001, 1, 12345678 and 5. Of the date below, the
// key keeps the year and month alone, 2403.
const QString kKey = QStringLiteral("35240311222333000181550010000000011123456785");
const QDateTime kMarch2024(QDate(2024, 3, 15), QTime(10, 0));

// The CNPJ is given with its punctuation, which must not reach the key.
TEST(AccessKeyTest, BuildsTheKeyOfTheDocument) {
    EXPECT_EQ(
        BuildAccessKey(35, QStringLiteral("11.222.333/0001-81"), 1, 55, 12345678, 1, 1, kMarch2024),
        kKey);
    EXPECT_TRUE(CheckAccessKey(kKey));
}

// The drawn code is not known beforehand, so the test asks whether it obeys the rules for note
// number 42 and not which one it is.
TEST(AccessKeyTest, NumericCodeZeroOrMinusOneDrawsANewCode) {
    for (int cNF : {0, -1}) {
        const QString key =
            BuildAccessKey(35, QStringLiteral("11222333000181"), 1, 55, cNF, 1, 42, kMarch2024);
        ASSERT_EQ(key.size(), 44);
        EXPECT_TRUE(CheckNumericCode(AccessKeyNumericCode(key), 42));
        EXPECT_TRUE(CheckAccessKey(key));
    }
    const QString key =
        BuildAccessKey(35, QStringLiteral("11222333000181"), 1, 55, -5, 1, 42, kMarch2024);
    // Another negative value, -5, draws nothing: the eight places of the code are filled with
    // zeros.
    EXPECT_EQ(key.mid(35, 8), QStringLiteral("00000000"));
}

TEST(AccessKeyTest, CheckDigitOfTheRemaindersZeroAndOneIsZero) {
    // The same key with three numeric codes whose 43 digits leave the
    // remainders 0, 1 and 7 by 11 (weights 2 to 9 from the right).
    struct Case {
        int cNF;
        int remainder;
        int digit;
    };
    // The first 35 digits add up to 301 with their weights. Code 10000008 adds 9 + 16, and 326
    // leaves 7, so the digit is 11 - 7 = 4. Codes 10000013 and 10000005 give 319 and 320, which
    // leave 0 and 1; 11 less these would be 11 or 10, not a single digit, so 0 is used.
    for (const Case& c : {Case{10000013, 0, 0}, Case{10000005, 1, 0}, Case{10000008, 7, 4}}) {
        SCOPED_TRACE(c.remainder);
        const QString key =
            BuildAccessKey(35, QStringLiteral("11222333000181"), 1, 55, c.cNF, 1, 1, kMarch2024);
        ASSERT_EQ(key.size(), 44);
        EXPECT_EQ(key.left(35), kKey.left(35));
        EXPECT_EQ(AccessKeyDV(key), c.digit);
        // Starts at a value no check digit can have, so the digit compared below must come from
        // the call.
        int digit = -1;
        EXPECT_TRUE(AccessKeyCheckDigit(key.left(43), digit));
        EXPECT_EQ(digit, c.digit);
        EXPECT_TRUE(CheckAccessKey(key));
        // The other nine digits must all be refused, including those next to the right one.
        for (int other = 0; other <= 9; ++other) {
            if (other != c.digit) {
                EXPECT_FALSE(CheckAccessKey(key.left(43) + QString::number(other))) << other;
            }
        }
    }
}

// The date still takes its four places, so the issuer and the numeric code are found where they
// are in any other key.
TEST(AccessKeyTest, MissingEmissionDateKeepsTheKeyWhole) {
    const QString key =
        BuildAccessKey(35, QStringLiteral("11222333000181"), 1, 55, 12345678, 1, 1, QDateTime());
    ASSERT_EQ(key.size(), 44);
    EXPECT_EQ(key.mid(2, 4), QStringLiteral("9912")); // the zero date, December 1899
    EXPECT_EQ(AccessKeyCnpjCpf(key), QStringLiteral("11222333000181"));
    EXPECT_EQ(AccessKeyNumericCode(key), 12345678);
    EXPECT_TRUE(CheckAccessKey(key));
}

TEST(AccessKeyTest, RefusesBrokenKeys) {
    QString wrongDigit = kKey;
    wrongDigit[43] = QLatin1Char('6');
    // Same content with state 99, month 13 or a bad CNPJ, each with a correct check digit.
    const auto withDigit = [](const QString& key43) {
        int digit = 0;
        AccessKeyCheckDigit(key43, digit);
        return key43 + QString::number(digit);
    };
    const QString state99 = withDigit(QStringLiteral("99") + kKey.mid(2, 41));
    const QString month13 = withDigit(QStringLiteral("352413") + kKey.mid(6, 37));
    const QString badCnpj =
        withDigit(kKey.left(6) + QStringLiteral("11222333000182") + kKey.mid(20, 23));

    EXPECT_FALSE(CheckAccessKey(wrongDigit));
    // One digit short and one too many are both refused.
    EXPECT_FALSE(CheckAccessKey(kKey.left(43)));
    EXPECT_FALSE(CheckAccessKey(kKey + QLatin1Char('1')));
    EXPECT_FALSE(CheckAccessKey(state99));
    EXPECT_FALSE(CheckAccessKey(month13));
    EXPECT_FALSE(CheckAccessKey(badCnpj));
    // The blanks between the groups are no fault: the same digits pass.
    EXPECT_TRUE(CheckAccessKey(FormatAccessKey(kKey)));
}

TEST(AccessKeyTest, IssuerByCpfForTheCpfSeries) {
    // Series 920 of model 55 carries a CPF at positions 10-20.
    const QString key =
        BuildAccessKey(35, QStringLiteral("00012345678909"), 920, 55, 12345679, 1, 7, kMarch2024);
    // The three zeros that fill the CPF up to 14 places are dropped, because the series says that
    // it is a CPF. Under series 1, kKey returns all 14 digits.
    EXPECT_EQ(AccessKeyCnpjCpf(key), QStringLiteral("12345678909"));
    EXPECT_TRUE(CheckAccessKey(key));
    EXPECT_EQ(AccessKeyCnpjCpf(kKey), QStringLiteral("11222333000181"));
}

TEST(AccessKeyTest, TakesTheKeyApart) {
    EXPECT_EQ(AccessKeyUFCode(kKey), 35);
    EXPECT_EQ(AccessKeyModel(kKey), QStringLiteral("55"));
    EXPECT_EQ(AccessKeySeries(kKey), 1);
    EXPECT_EQ(AccessKeyTpEmis(kKey), 1);
    EXPECT_EQ(AccessKeyNumericCode(kKey), 12345678);
    EXPECT_EQ(AccessKeyDV(kKey), 5);
    // The parts are also found in a key written in groups of four, so the blanks do not shift the
    // positions.
    EXPECT_EQ(AccessKeyModel(FormatAccessKey(kKey)), QStringLiteral("55"));
    EXPECT_EQ(FormatAccessKey(kKey),
              QStringLiteral("3524 0311 2223 3300 0181 5500 1000 0000 0111 2345 6785"));
}

// Refused are a run of digits such as 12345678, or 1234567, which is 01234567 in eight places, and
// a code equal to the note's number. CheckAccessKey does not apply these rules: it accepts kKey,
// which carries 12345678.
TEST(AccessKeyTest, NumericCodeRules) {
    EXPECT_FALSE(CheckNumericCode(12345678, 1));
    EXPECT_FALSE(CheckNumericCode(7, 7));
    EXPECT_TRUE(CheckNumericCode(7, 8));
    EXPECT_FALSE(CheckNumericCode(1234567, 8));
}

} // namespace
