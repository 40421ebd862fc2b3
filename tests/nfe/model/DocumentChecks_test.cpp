/*
 * Exercises the checks for Brazilian fiscal identifiers: state and municipality codes, tax
 * numbers, state registrations, GTINs and other registrations, plus the CSRT hash and the
 * municipality lookup. Most cases pair a correct number with a near miss, so that a check which
 * only looks at length or format would fail. The lookup tests work on a cache file in a temporary
 * directory of their own, so they neither read nor leave data elsewhere.
 */
#include "nfe/model/DocumentChecks.h"
#include "nfe/model/DocumentValidator.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::nfe;

namespace {

TEST(DocumentChecksTest, StateCodesAndLetters) {
    EXPECT_EQ(UFCodeToUF(53), QStringLiteral("DF"));
    // Two codes lead to DF, 53 and 91, but the way back gives only 53, so converting a code to
    // letters and back can change it.
    EXPECT_EQ(UFCodeToUF(91), QStringLiteral("DF"));
    EXPECT_EQ(UFCodeToUF(35), QStringLiteral("SP"));
    EXPECT_EQ(UFCodeToUF(99), QString());
    // 0 is the result both for EX, which CheckUF accepts, and for letters that are not recognised,
    // such as lower-case sp. The number alone therefore can't tell a valid state from an invalid
    // one.
    EXPECT_EQ(UFToUFCode(QStringLiteral("EX")), 0);
    EXPECT_EQ(UFToUFCode(QStringLiteral("TO")), 17);
    EXPECT_EQ(UFToUFCode(QStringLiteral("sp")), 0);
    EXPECT_TRUE(CheckUF(QStringLiteral("EX")));
    EXPECT_FALSE(CheckUF(QStringLiteral("A")));
    // Guards against a plain substring search in a delimited list of states, where a piece
    // spanning two entries could be found.
    EXPECT_FALSE(CheckUF(QStringLiteral("AC.AL")));
    EXPECT_FALSE(CheckUFCode(2));
    EXPECT_TRUE(CheckUFCode(90));
    EXPECT_TRUE(CheckUFCode(12));
    EXPECT_TRUE(CheckUF(QStringLiteral("SP")));
    EXPECT_FALSE(CheckUF(QStringLiteral("sp")));
    EXPECT_EQ(UFToUFCode(QStringLiteral("DF")), 53);
}

TEST(DocumentChecksTest, YearMonthMunicipalityAndCountry) {
    // The text is two digits of year and two of month: 2403 is month 03, while 2413 and 2400 have
    // months outside 01 to 12.
    EXPECT_TRUE(CheckYearMonth(QStringLiteral("2403")));
    EXPECT_FALSE(CheckYearMonth(QStringLiteral("2413")));
    EXPECT_FALSE(CheckYearMonth(QStringLiteral("2400")));
    EXPECT_FALSE(CheckYearMonth(QStringLiteral("240")));

    EXPECT_TRUE(CheckMunicipalityCode(9999999));
    // The digit rule alone would refuse this code. Weights 1 and 2 alternate over 220191 and the
    // digits of the products add up to 19, which calls for a final 1, not 9. It has to be accepted
    // as an exception, and 2201910 must not slip in with it.
    EXPECT_TRUE(CheckMunicipalityCode(2201919));
    EXPECT_FALSE(CheckMunicipalityCode(2201910));
    EXPECT_TRUE(CheckMunicipalityCode(3550308)); // São Paulo
    EXPECT_TRUE(CheckMunicipalityCode(1100015)); // Alta Floresta D'Oeste
    EXPECT_FALSE(CheckMunicipalityCode(3550307));
    EXPECT_FALSE(CheckMunicipalityCode(9900004));

    // The result is a number and not a bool. The -1 for an unknown country would count as true in
    // a condition, so compare with 1.
    EXPECT_EQ(CheckCountryCode(1058), 1);
    EXPECT_EQ(CheckCountryCode(132), 1);
    EXPECT_EQ(CheckCountryCode(1059), -1);
}

TEST(DocumentChecksTest, TaxNumbers) {
    // The weighted sum of the first twelve digits is 102, remainder 3 by 11, giving check digit 8;
    // with that 8 included it is 120, remainder 10, giving 1. Hence 81 passes and 82 fails.
    EXPECT_TRUE(CheckCnpj(QStringLiteral("11.222.333/0001-81")));
    EXPECT_FALSE(CheckCnpj(QStringLiteral("11.222.333/0001-82")));
    EXPECT_FALSE(CheckCnpj(QStringLiteral("00000000000000")));
    EXPECT_TRUE(CheckCpf(QStringLiteral("123.456.789-09")));
    // Equal digits satisfy the modulo 11 arithmetic, so a repeated-digit number needs a refusal of
    // its own.
    EXPECT_FALSE(CheckCpf(QStringLiteral("11111111111")));
    EXPECT_TRUE(CheckCnpjOrCpf(QStringLiteral("11222333000181")));
    EXPECT_TRUE(CheckCnpjOrCpf(QStringLiteral("12345678909")));
    EXPECT_TRUE(CheckSuframa(QStringLiteral("100000010")));
    EXPECT_FALSE(CheckSuframa(QStringLiteral("10000001")));
}

TEST(DocumentChecksTest, StateRegistrations) {
    struct Case {
        const char* ie;
        const char* uf;
        bool valid;
    } cases[] = {
        {"110.042.490.114", "SP", true},
        {"110.042.490.115", "SP", false},
        {"P-01100424.3/002", "SP", true},
        {"062.307.904/0081", "MG", true},
        {"062.307.904/0082", "MG", false},
        {"123.45678-50", "PR", true},
        {"224/3658792", "RS", true},
        {"99.999.99-3", "RJ", true},
        {"06.000.001-5", "CE", true},
        {"01.004.823/001-12", "AC", true},
        {"01.004.823/001-13", "AC", false},
        {"07.300.001.001-09", "AC", false},
        {"07.300.001.001-09", "DF", true},
        {"07.300.001.001-08", "DF", false},
        {"ISENTO", "SP", true},
        {"110042490114", "XX", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckIE(QString::fromUtf8(c.ie), QString::fromUtf8(c.uf)), c.valid)
            << c.ie << " " << c.uf;
}

TEST(DocumentChecksTest, GtinMessages) {
    // An empty result means valid; otherwise the text is the error message. The first twelve
    // digits, weighted 1 and 3 in turn, add up to 73, so the last digit must be 7 to reach 80.
    EXPECT_EQ(ValidateGtin(QStringLiteral("7891000315507")), QString());
    EXPECT_EQ(ValidateGtin(QStringLiteral("96385074")), QString());
    EXPECT_FALSE(ValidateGtin(QStringLiteral("7891000315508")).isEmpty());
    EXPECT_FALSE(ValidateGtin(QStringLiteral("789100031550")).isEmpty());
    EXPECT_FALSE(ValidateGtin(QStringLiteral("78910A0315507")).isEmpty());
}

TEST(DocumentChecksTest, OtherRegistrations) {
    EXPECT_TRUE(CheckServiceListItem(101));
    EXPECT_TRUE(CheckServiceListItem(1724));
    // 1707 lies between two accepted items, so the check can't be a simple range test.
    EXPECT_FALSE(CheckServiceListItem(1707));
    EXPECT_TRUE(CheckRefNFModel(2, 4.0));
    EXPECT_FALSE(CheckRefNFModel(2, 3.10));
    EXPECT_TRUE(CheckNve(QStringLiteral("AB1234")));
    EXPECT_FALSE(CheckNve(QStringLiteral("A11234")));

    // The year comes from the clock, because a fixed year in these numbers could stop being
    // accepted as time passes.
    const QString year =
        QString::number(QDate::currentDate().year() % 100).rightJustified(2, QLatin1Char('0'));
    EXPECT_TRUE(CheckNre(QString()));
    EXPECT_TRUE(CheckNre(year + QStringLiteral("0000000001")));
    EXPECT_FALSE(CheckNre(year + QStringLiteral("0000000000")));
    const QString draw8 = year + QStringLiteral("123456");
    const QString draw = draw8 + QString::number(Modulo11Digit(draw8));
    EXPECT_TRUE(CheckDrawback(draw));
    EXPECT_TRUE(CheckDrawback(QStringLiteral("20") + draw));
    // Adding 1 modulo 10 gives a digit that surely differs from the right one, whatever the
    // current year makes it.
    EXPECT_FALSE(CheckDrawback(draw8 + QString::number((Modulo11Digit(draw8) + 1) % 10)));
    const QString recopi18 = QStringLiteral("201407010000000001");
    // The second check digit is computed over nineteen digits, the first one included, so the
    // order of these two steps matters. The full number has twenty digits; cutting it to nineteen
    // makes it invalid.
    const QString recopi19 = recopi18 + QString::number(Modulo11Digit(recopi18, 1, 18));
    const QString recopi = recopi19 + QString::number(Modulo11Digit(recopi19, 1, 18));
    EXPECT_TRUE(CheckRecopi(recopi));
    EXPECT_FALSE(CheckRecopi(recopi.left(19)));
}

TEST(DocumentChecksTest, CsrtHashAndPadding) {
    const QString key = QStringLiteral("35240311222333000181550010000000011123456785");
    const QString expected = QString::fromLatin1(
        QCryptographicHash::hash(("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO" + key).toUtf8(),
                                 QCryptographicHash::Sha1)
            .toBase64());
    const QString hash = CsrtHash(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"), key);
    EXPECT_EQ(hash, expected);
    // Base64 of the raw 20-byte SHA-1 digest has 28 characters; encoding its hexadecimal text
    // would give 56.
    EXPECT_EQ(hash.size(), 28);
    EXPECT_EQ(IntToZeroPadded(42, 5), QStringLiteral("00042"));
    // A number longer than the width keeps its last digits and loses the leading ones, so the
    // width must suit the largest value expected.
    EXPECT_EQ(IntToZeroPadded(123456, 3), QStringLiteral("456"));
}

TEST(DocumentChecksTest, MunicipalityLookupReadsTheCacheFile) {
    QTemporaryDir dir;
    QFile cache(dir.filePath(QStringLiteral("QvIBGE.txt")));
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.write("codigo_ibge,uf,nome\n3550308,SP,São Paulo\n3304557,RJ,Rio de "
                "Janeiro\n1100015,RO,Alta Floresta D'Oeste\n");
    // Closing flushes the buffered rows to disk; the lookups open the file by path and could
    // otherwise find it empty.
    cache.close();

    EXPECT_EQ(MunicipalityName(QStringLiteral("SP"), 3550308, dir.path()),
              QStringLiteral("São Paulo"));
    EXPECT_EQ(MunicipalityName(QStringLiteral("SP"), 3550309, dir.path()), QString());
    // Names match without regard to case or accents, and the directory may end in a slash or not.
    // The state must match too, which is why São Paulo under RJ gives 0.
    EXPECT_EQ(MunicipalityCode(QStringLiteral("SAO PAULO"), QStringLiteral("SP"), dir.path()),
              3550308);
    EXPECT_EQ(MunicipalityCode(QStringLiteral("alta floresta d'oeste"), QStringLiteral("RO"),
                               dir.path() + QLatin1Char('/')),
              1100015);
    EXPECT_EQ(MunicipalityCode(QStringLiteral("São Paulo"), QStringLiteral("RJ"), dir.path()), 0);
}

TEST(DocumentChecksTest, MissingCacheIsWrittenFromTheCarriedTable) {
    QTemporaryDir fresh;
    // This first lookup finds no cache in the new directory and has to create it. The last
    // expectation checks that the file was left there.
    EXPECT_EQ(MunicipalityName(QStringLiteral("SP"), 3550308, fresh.path()),
              QStringLiteral("São Paulo"));
    EXPECT_EQ(MunicipalityCode(QStringLiteral("GUAJARA-MIRIM"), QStringLiteral("RO"), fresh.path()),
              1100106);
    EXPECT_TRUE(QFile::exists(fresh.filePath(QStringLiteral("QvIBGE.txt"))));
}

} // namespace
