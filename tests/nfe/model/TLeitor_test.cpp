/*
 * Pins down how TLeitor takes groups out of XML text and converts the fields inside them. Arquivo
 * holds the whole document; ExtractGroup and ExtractNextGroup cut a piece from it, and Grupo holds
 * the current piece, in which ReadField, ReadCnpjCpf and ReadAttribute search. A level-2 group is
 * looked for inside the last level-1 group, so the outer one has to be extracted first. Some tests
 * assign Grupo directly and so skip extraction. XmlUnescape is checked on its own at the end.
 */
#include "nfe/model/TLeitor.h"
#include "nfe/model/XmlFieldText.h"
#include "platform/core/ConversionError.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace qv::nfe;

namespace {

// Holds the variants the tests rely on: attributes in single and double quotes, an escaped
// ampersand, a price with a decimal comma and one with a point, an amount that is not a number,
// and a negative one.
const QString kNote = QStringLiteral(
    "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao='4.00' Id=\"NFe123\">"
    "<ide><cUF>35</cUF><natOp>Venda &amp; "
    "troca</natOp><dhEmi>2024-03-05T08:07:06-03:00</dhEmi></ide>"
    "<det nItem=\"1\"><prod><cProd>A1</cProd><vProd>1.234,56</vProd></prod></det>"
    "<det nItem=\"2\"><prod><cProd>B2</cProd><vProd>10.50</vProd></prod></det>"
    "<total><ICMSTot><vBC>abc</vBC><vNF>-5</vNF></ICMSTot></total>"
    "</infNFe></NFe>");

// The test framework builds a new fixture for each test, so groups extracted or text assigned in
// one test do not reach the next.
class TLeitorTest : public ::testing::Test {
protected:
    void SetUp() override { leitor.Arquivo = kNote; }
    TLeitor leitor;
};

TEST_F(TLeitorTest, ExtractsGroupsByLevelAndItem) {
    ASSERT_FALSE(leitor.ExtractGroup(1, QStringLiteral("infNFe")).isEmpty());
    // The last argument is the item's position counted from 1. The group comes back with its own
    // start and end tags and becomes the current one, so the read below finds B2 and not the A1 of
    // the first item.
    const QString second = leitor.ExtractGroup(2, QStringLiteral("det"), QString(), 2);
    EXPECT_TRUE(second.startsWith(QLatin1String("<det nItem=\"2\">")));
    EXPECT_TRUE(second.endsWith(QLatin1String("</det>")));
    EXPECT_EQ(leitor.ReadField(fkText, QStringLiteral("cProd")).toString(), QStringLiteral("B2"));

    // Group tags compare exactly: "Det" is another element.
    EXPECT_TRUE(leitor.ExtractGroup(2, QStringLiteral("Det")).isEmpty());
    // A failed search clears the current group, so later reads cannot pick up values from the
    // group before. The level-1 group survives, which is why further level-2 searches still work.
    EXPECT_TRUE(leitor.Grupo.isEmpty());
    EXPECT_TRUE(leitor.ExtractGroup(2, QStringLiteral("det"), QString(), 3).isEmpty());
}

TEST_F(TLeitorTest, WalkingAListGivesTheGroupsOfEachItem) {
    // Groups with attributes, a prefixed end tag, text between the groups,
    // and a level-2 list inside a level-1 group.
    const QString texts[] = {
        kNote,
        QStringLiteral("<lote><p versao=\"1\"><a>1</a></p> x <p><a>2</a></p><q/><p >"
                       "<a>3</a></p:x></lote>"),
        QStringLiteral("<lote></lote>"),
    };
    for (const QString& text : texts) {
        for (const QString& tag : {QStringLiteral("det"), QStringLiteral("p")}) {
            TLeitor byItem;
            // Two readers go through the same text, one by item number and one by cursor, and must
            // agree at each step. Searching for p in the sample note also checks that prod is not
            // mistaken for it.
            byItem.Arquivo = text;
            TLeitor walking;
            walking.Arquivo = text;
            qsizetype cursor = 0;
            // The bound exceeds the longest list here, which has three groups. The step after the
            // last one is compared before the break, so both readers must also agree on the empty
            // result and the cleared group.
            for (int item = 1; item <= 5; ++item) {
                const QString expected = byItem.ExtractGroup(1, tag, QString(), item);
                EXPECT_EQ(walking.ExtractNextGroup(1, tag, cursor), expected) << item;
                EXPECT_EQ(walking.Grupo, byItem.Grupo);
                if (expected.isEmpty())
                    break;
            }
        }
    }

    ASSERT_FALSE(leitor.ExtractGroup(1, QStringLiteral("infNFe")).isEmpty());
    // A walk starts with the cursor at 0, and each call moves it past the group it returned. When
    // nothing is left the call returns empty and sets it to -1.
    qsizetype cursor = 0;
    QStringList codes;
    while (!leitor.ExtractNextGroup(2, QStringLiteral("det"), cursor).isEmpty())
        codes.append(leitor.ReadField(fkText, QStringLiteral("cProd")).toString());
    EXPECT_EQ(codes, QStringList({QStringLiteral("A1"), QStringLiteral("B2")}));
    EXPECT_EQ(cursor, -1);
}

TEST_F(TLeitorTest, ReadsFieldsCaseInsensitivelyByKind) {
    leitor.ExtractGroup(1, QStringLiteral("infNFe"));
    EXPECT_EQ(leitor.ReadField(fkText, QStringLiteral("NATOP")).toString(),
              QStringLiteral("Venda & troca"));
    // The integer kind does not keep the sign, so -5 is read as 5.
    EXPECT_EQ(leitor.ReadField(fkInteger, QStringLiteral("vNF")).toLongLong(), 5);
    // Both number styles are understood: 1.234,56 gives 1234.56, with the point as thousands
    // separator, and 10.50 in the second item gives 10.5. Text that is not a number gives 0, the
    // same result as an absent field, so a caller cannot tell the two apart from the value.
    EXPECT_DOUBLE_EQ(leitor.ReadField(fkDecimal2, QStringLiteral("vProd")).toDouble(),
                     1234.56); // first det
    EXPECT_DOUBLE_EQ(leitor.ReadField(fkDecimal2, QStringLiteral("vBC")).toDouble(), 0.0);
    EXPECT_EQ(leitor.ReadField(fkDateTime, QStringLiteral("dhEmi")).toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6), QTimeZone(-3 * 3600)));
    EXPECT_EQ(leitor.ReadField(fkText, QStringLiteral("absent")).toString(), QString());
    EXPECT_EQ(leitor.ReadField(fkDecimal2, QStringLiteral("absent")).toDouble(), 0.0);

    leitor.ExtractGroup(2, QStringLiteral("det"), QString(), 2);
    EXPECT_DOUBLE_EQ(leitor.ReadField(fkDecimal2, QStringLiteral("vProd")).toDouble(), 10.5);
}

TEST_F(TLeitorTest, DateTimeFormsAndErrors) {
    // Covers day-first dates with a blank or a T before the time, a missing seconds part that
    // becomes zero, and a compact run of digits. A malformed date throws, whereas a malformed
    // decimal quietly gives 0.
    leitor.Grupo = QStringLiteral(
        "<a>05/03/2024 08:07:06</a><b>05/03/2024T08:07</b><c>2024-3-x</c><d>20240305080706</d>");
    EXPECT_EQ(leitor.ReadField(fkDateTime, QStringLiteral("a")).toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6)));
    EXPECT_EQ(leitor.ReadField(fkDateTime, QStringLiteral("b")).toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(8, 7, 0)));
    EXPECT_EQ(leitor.ReadField(fkDateTimeCompact, QStringLiteral("d")).toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6)));
    EXPECT_THROW(leitor.ReadField(fkDate, QStringLiteral("c")), qv::ConversionError);
}

// A moment written with its offset is that instant, whatever this
// machine's zone; one written without it stays a plain reading.
TEST_F(TLeitorTest, AMomentKeepsTheOffsetItWasWrittenWith) {
    leitor.Grupo = QStringLiteral("<a>2026-01-15T16:55:28+00:00</a><b>2026-01-15T13:55:30-03:00</b>"
                                  "<c>2026-01-15T16:55:31Z</c><d>2026-01-15T13:55:32</d>");
    const auto read = [&](const char* tag) {
        return leitor.ReadField(fkDateTime, QLatin1String(tag)).toDateTime();
    };
    // 13:55:30 at -03:00 is 16:55:30 in UTC, two seconds after the first moment. The clock time
    // and the offset stay as written, as the next two checks show, and are not converted to
    // another zone.
    EXPECT_EQ(read("a").secsTo(read("b")), 2);
    EXPECT_EQ(read("b").time(), QTime(13, 55, 30));
    EXPECT_EQ(read("b").offsetFromUtc(), -3 * 3600);
    EXPECT_EQ(read("a").secsTo(read("c")), 3);
    EXPECT_EQ(read("d"), QDateTime(QDate(2026, 1, 15), QTime(13, 55, 32)));
    // Without an offset the reading belongs to local time, so the instant it stands for depends on
    // the machine.
    EXPECT_EQ(read("d").timeSpec(), Qt::LocalTime);
}

TEST_F(TLeitorTest, StopTagBeforeTheTagGivesEmpty) {
    // The third argument stops the search: CNPJ comes after <dest> begins and gives empty, while
    // xNome comes before it and is found. This keeps a field missing from one part from being
    // filled out of a later one.
    leitor.Grupo = QStringLiteral("<emit><xNome>A</xNome></emit><dest><CNPJ>1</CNPJ></dest>");
    EXPECT_EQ(leitor.ReadField(fkText, QStringLiteral("CNPJ"), QStringLiteral("dest")).toString(),
              QString());
    EXPECT_EQ(leitor.ReadField(fkText, QStringLiteral("xNome"), QStringLiteral("dest")).toString(),
              QStringLiteral("A"));
    EXPECT_EQ(leitor.ReadCnpjCpf(), QStringLiteral("1"));
    // A CNPJ that holds only blanks counts as absent, so the CPF is taken instead.
    leitor.Grupo = QStringLiteral("<dest><CNPJ> </CNPJ><CPF>123</CPF></dest>");
    EXPECT_EQ(leitor.ReadCnpjCpf(), QStringLiteral("123"));
}

TEST_F(TLeitorTest, KindsAboveFifteenRaiseWithTheContent) {
    leitor.Grupo = QStringLiteral("<indTot>1</indTot>");
    try {
        leitor.ReadField(fkBoolean, QStringLiteral("indTot"));
        // Reached only if the read returns normally, so a missing exception cannot pass unnoticed.
        // The expected message shows the tag in upper case although it was asked for as indTot.
        FAIL() << "no exception";
    } catch (const qv::AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Tag <INDTOT> com conteúdo inválido. 1"));
    }
}

TEST_F(TLeitorTest, ReadsAttributesWithEitherQuote) {
    leitor.ExtractGroup(1, QStringLiteral("NFe"));
    // The second argument names the element to look in. A trailing equals sign on the attribute
    // name is accepted, the first det answers for nItem, and an attribute that does not exist
    // gives an empty text.
    EXPECT_EQ(leitor.ReadAttribute(QStringLiteral("versao"), QStringLiteral("infNFe")),
              QStringLiteral("4.00"));
    EXPECT_EQ(leitor.ReadAttribute(QStringLiteral("Id="), QStringLiteral("infNFe")),
              QStringLiteral("NFe123"));
    EXPECT_EQ(leitor.ReadAttribute(QStringLiteral("nItem"), QStringLiteral("det")),
              QStringLiteral("1"));
    EXPECT_EQ(leitor.ReadAttribute(QStringLiteral("missing")), QString());
}

TEST_F(TLeitorTest, LoadFromFileAndLastPos) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<a>\n<b>x</b>\n</a>\n");
    // Closing flushes the text to disk before the reader opens the file by name.
    file.close();
    ASSERT_TRUE(leitor.LoadFromFile(file.fileName()));
    leitor.ExtractGroup(1, QStringLiteral("a"));
    EXPECT_EQ(leitor.ReadField(fkText, QStringLiteral("b")).toString(), QStringLiteral("x"));
    EXPECT_FALSE(leitor.LoadFromFile(dir.filePath(QStringLiteral("none.xml"))));
    // Positions count from 1, which leaves 0 free for not found: the last ab in xabyab starts at
    // the fifth character.
    EXPECT_EQ(TLeitor::LastPos(QStringLiteral("ab"), QStringLiteral("xabyab")), 5);
    EXPECT_EQ(TLeitor::LastPos(QStringLiteral("q"), QStringLiteral("xab")), 0);
}

TEST(XmlUnescapeTest, DecodesEntitiesOnceAndWholeCodePoints) {
    EXPECT_EQ(XmlUnescape(QStringLiteral("a &amp; b")), QStringLiteral("a & b"));
    // The CDATA wrapper is removed but its content is left alone, so &amp; inside it stays as it
    // is.
    EXPECT_EQ(XmlUnescape(QStringLiteral("<![CDATA[a &amp; b]]>")), QStringLiteral("a &amp; b"));
    // Characters above U+00FF, hexadecimal and decimal.
    EXPECT_EQ(XmlUnescape(QStringLiteral("&#x20AC; &#8364; &#xE7;&#x1F600;")),
              QStringLiteral("€ € ç") + QString::fromUcs4(U"\U0001F600"));
    // An escaped ampersand is not decoded a second time.
    EXPECT_EQ(XmlUnescape(QStringLiteral("&amp;#x41; &amp;lt;")), QStringLiteral("&#x41; &lt;"));
    // A numeric reference without valid digits loses its frame and keeps the characters, giving
    // ZZ. An ampersand with no closing semicolon is left untouched.
    EXPECT_EQ(XmlUnescape(QStringLiteral("&#xZZ; &x")), QStringLiteral("ZZ &x"));
}

} // namespace
