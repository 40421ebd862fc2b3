// The bank's arithmetic of the slip, checked against worked examples.
#include "receivables/BradescoSlip.h"

#include <gtest/gtest.h>

using namespace qv;

// The result is two digits of wallet, eleven of number and one check character. With weights 2 to
// 7 repeated from the right, 9/2 sums to 67, which leaves 1 over a multiple of 11 and gives P; 9/7
// sums to 77, leaves 0 and gives 0.
TEST(BradescoSlip, NossoNumeroCarriesWalletNumberAndCheckCharacter) {
    struct Case {
        int wallet;
        qint64 number;
        const char* expected;
    };
    for (const Case& c : {Case{19, 2, "19000000000028"}, Case{9, 2, "0900000000002P"},
                          Case{9, 7, "09000000000070"}, Case{9, 1, "09000000000011"}})
        EXPECT_EQ(BradescoSlip::nossoNumero(c.wallet, c.number), QLatin1String(c.expected))
            << c.wallet << "/" << c.number;
}

TEST(BradescoSlip, DueFactorRestartsAfterItsFourDigitsRunOut) {
    struct Case {
        QDate due;
        const char* expected;
    };
    // The factor grows by one a day: 8999 days after 1000 it is 9999, and the next day starts
    // again at 1000. 12/12/2026 is 658 days after that restart. A date before the first 1000 has
    // no factor.
    for (const Case& c :
         {Case{{2000, 7, 3}, "1000"}, Case{{2025, 2, 21}, "9999"}, Case{{2025, 2, 22}, "1000"},
          Case{{2026, 12, 12}, "1658"}, Case{{2000, 7, 2}, ""}})
        EXPECT_EQ(BradescoSlip::dueFactor(c.due), QLatin1String(c.expected))
            << c.due.toString().toStdString();
}

TEST(BradescoSlip, ValueFieldInCents) {
    EXPECT_EQ(BradescoSlip::valueField(0.10), QStringLiteral("0000000010"));
    // Half a cent is rounded up, to 15001 cents.
    EXPECT_EQ(BradescoSlip::valueField(150.005), QStringLiteral("0000015001"));
}

TEST(BradescoSlip, BarcodeAndTypeableLine) {
    BradescoSlip::Account a{9, 1234, QStringLiteral("5"), 12345, QStringLiteral("6")};
    // Due date with factor 9743: 03/07/2000 + 8743 days.
    const auto slip = BradescoSlip::build(a, 33, QDate(2000, 7, 3).addDays(8743), 150.00).slip;
    ASSERT_TRUE(slip);
    // Bank and currency 2379, check digit 1, factor 9743, 15000 cents in ten digits, then branch
    // 1234, wallet 09, number 00000000033, account 0012345 and a closing 0.
    EXPECT_EQ(slip->codbarra, QStringLiteral("23791974300000150001234090000000003300123450"));
    EXPECT_EQ(slip->linhaDigitada,
              QStringLiteral("23791234059000000000133001234500197430000015000"));
    EXPECT_EQ(slip->agenciaCC, QStringLiteral("1234500123456"));
    EXPECT_EQ(slip->nossoNumero, BradescoSlip::nossoNumero(9, 33));
    // Remainder 0 of the 43 digits gives 1; a field summing to 30 gets 0.
    EXPECT_EQ(BradescoSlip::barcodeDigit(slip->codbarra.left(4) + slip->codbarra.mid(5)),
              QLatin1Char('1'));
    EXPECT_EQ(BradescoSlip::fieldDigit(slip->codbarra.mid(34, 10)), QLatin1Char('0'));
}

TEST(BradescoSlip, PiecesThatDoNotFitTheLayoutAreRefused) {
    BradescoSlip::Account a{9, 1234, QStringLiteral("5"), 12345, QStringLiteral("6")};
    // One day before the first factor.
    EXPECT_FALSE(BradescoSlip::build(a, 1, QDate(2000, 7, 2), 1).slip);
    // Twelve digits, where the number has eleven places.
    EXPECT_FALSE(BradescoSlip::build(a, 100000000000LL, QDate(2024, 6, 10), 1).slip);
    // Twelve digits of cents for a field of ten.
    EXPECT_FALSE(BradescoSlip::build(a, 1, QDate(2024, 6, 10), 1e9).slip);
    a.agencia = 12345;
    EXPECT_FALSE(BradescoSlip::build(a, 1, QDate(2024, 6, 10), 1).slip);
    // Put back, so that only the three-digit wallet can cause the last refusal.
    a.agencia = 1234;
    a.carteira = 100;
    EXPECT_FALSE(BradescoSlip::build(a, 1, QDate(2024, 6, 10), 1).slip);
}
