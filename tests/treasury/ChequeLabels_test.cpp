// What a cheque printed from the cash book says: the amount between "#"
// signs, the words cut over the two filler lines, the date with the
// month's name.
#include "routines/NumberWords.h"
#include "treasury/ChequeLabels.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

TEST(ChequeLabels, AmountWordsAndDate) {
    const ChequeLabels c =
        ChequeLabels::of(QStringLiteral("1.234,56"), QStringLiteral("05/03/2024"),
                         QStringLiteral("CAMPINAS"), QString());
    EXPECT_EQ(c.qrvalor, QStringLiteral("#1.234,56#"));
    EXPECT_EQ(c.qrdia, QStringLiteral("05"));
    EXPECT_EQ(c.qrmes, QStringLiteral("Março"));
    EXPECT_EQ(c.qrano, QStringLiteral("2024"));
    EXPECT_EQ(c.qrcidade, QStringLiteral("CAMPINAS"));
    const QString words = ValorExtenso(1234.56);
    EXPECT_EQ(c.qrlinha1, words.left(69));
    EXPECT_EQ(c.qrlinha2, words.mid(69, 60));
    EXPECT_TRUE(c.qrnominal.isEmpty());
}

// The longest words of an amount a money field takes fill the two lines
// whole: nothing of them is cut away.
TEST(ChequeLabels, TheLongestWordsFitTheTwoLines) {
    const ChequeLabels c = ChequeLabels::of(QStringLiteral("777.777.777,77"),
                                            QStringLiteral("01/12/2024"), QString(), QString());
    const QString words = ValorExtenso(777777777.77);
    EXPECT_EQ(c.qrlinha1.size(), 69);
    EXPECT_EQ(c.qrlinha1 + c.qrlinha2, words);
    EXPECT_EQ(c.qrmes, QStringLiteral("Dezembro"));
}

TEST(ChequeLabels, MonthNames) {
    EXPECT_EQ(ChequeLabels::monthName(QStringLiteral("01")), QStringLiteral("Janeiro"));
    EXPECT_EQ(ChequeLabels::monthName(QStringLiteral("09")), QStringLiteral("Setembro"));
    for (const char* other : {"13", "00", "1", " 1", "", "ab"})
        EXPECT_TRUE(ChequeLabels::monthName(QString::fromLatin1(other)).isEmpty()) << other;
}

TEST(ChequeLabels, AnAmountOutOfRangeIsRefused) {
    EXPECT_ANY_THROW(ChequeLabels::of(QStringLiteral("0,00"), QStringLiteral("05/03/2024"),
                                      QString(), QString()));
    EXPECT_ANY_THROW(ChequeLabels::of(QStringLiteral("abc"), QStringLiteral("05/03/2024"),
                                      QString(), QString()));
    // Past what a money field takes, though words could still be written.
    try {
        ChequeLabels::of(QStringLiteral("3.777.777.777,77"), QStringLiteral("05/03/2024"),
                         QString(), QString());
        ADD_FAILURE() << "no cheque past the limit";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Valor R$: valor inválido, informe de 0,00 até 999.999.999,99");
    }
}

} // namespace
