/*
 * Checks the pipe-separated TXT form of a note, both as bare layouts and as filled output. Layout
 * texts are compared by version, while the note tests fill a sample, switch on simultaneous TXT,
 * call WriteXml and split the result into lines. Records then picks out the lines of one record
 * name so their values can be compared. The option has to be set before WriteXml, since that one
 * call produces both forms.
 */
#include "nfe/model/NFeTxtLayout.h"
#include "nfe/model/TNFeW.h"
#include "tests/nfe/model/NFeSamples.h"

#include <gtest/gtest.h>

using namespace qv::nfe;

namespace {

// The separator is part of the prefix, so asking for Q does not also return Q02. Matches keep
// their order in the output, which the comparisons with expected lists rely on.
QStringList Records(const QStringList& lines, const QString& name) {
    QStringList found;
    for (const QString& line : lines) {
        if (line.startsWith(name + QLatin1Char('|')))
            found << line;
    }
    return found;
}

} // namespace

TEST(NFeTxtLayoutTest, LayoutsHaveTheirRecordCountsAndMarkers) {
    const struct {
        const char* version;
        // A layout has one terminator per line, so counting them counts lines. Version 3.00 has no
        // layout and must give none, not fall back to a neighbouring version.
        int lines;
    } cases[] = {{"1.10", 87}, {"2.00", 105}, {"3.10", 118}, {"4.00", 130}, {"3.00", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const QString text = LayoutTxtText(QString::fromLatin1(c.version));
        EXPECT_EQ(text.count(QStringLiteral("\n\r")), c.lines);
        EXPECT_EQ(text, text.toUpper());
    }
    const QString v4 = LayoutTxtText(QStringLiteral("4.00"));
    EXPECT_TRUE(v4.startsWith(QStringLiteral("<B01>   NOTA FISCAL|1\n\r<B01>   A|4.00|^ID^\n\r")));
    EXPECT_TRUE(v4.contains(QStringLiteral("<H01>   H|NITEM\u00A8|INFADPROD\u00A8\n\r")));
    EXPECT_TRUE(LayoutTxtText(QStringLiteral("2.00"))
                    .contains(QStringLiteral("|DEMI\u00A8|DSAIENT\u00A8|HSAIENT\u00A8|")));
    // Older layouts carry no field of a newer one.
    const QString v310 = LayoutTxtText(QStringLiteral("3.10"));
    EXPECT_TRUE(v310.contains(QStringLiteral(
        "<N02>   N02|ORIG\u00A8|CST\u00A8|MODBC\u00A8|VBC\u00A8|PICMS\u00A8|VICMS\u00A8\n\r")));
    EXPECT_TRUE(v310.contains(QStringLiteral("<YA01>   YA|TPAG\u00A8|VPAG\u00A8\n\r")));
}

TEST(NFeTxtTest, TwoItemsGiveTwoSetsOfRecordsWithTheirOwnValues) {
    samples::UseStateTimeZones();
    TNFe nfe;
    samples::FillNFe(nfe);
    // With the text removed from the first item and a different one on the second, a value carried
    // over between items would show up in the H records.
    nfe.det[0].infAdProd.clear();
    TProd& second = nfe.det[1].prod;
    second.CEST = QStringLiteral("2006400");
    second.indEscala = TqvIndEscala::iesRelevante;
    nfe.det[1].infAdProd = QStringLiteral("SEGUNDO ITEM");
    const QString key = QStringLiteral("35240611222333000181550010000012341000012345");
    nfe.ide.NFref.Add().refNFe = key;
    nfe.compra.xPed = QStringLiteral("PC-9");

    // The same note written without the option serves as the reference: its TXT must stay empty,
    // and its XML is compared with the other writer's at the end.
    TNFeW off(nfe);
    off.WriteXml();
    EXPECT_TRUE(off.Gerador.ArquivoFormatoTXT.isEmpty());

    TNFeW writer(nfe);
    writer.Opcoes.GerarTXTSimultaneamente = true;
    writer.WriteXml();
    const QString xml = writer.Gerador.ArquivoFormatoXML;
    const QStringList lines = writer.Gerador.ArquivoFormatoTXT.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("NOTA FISCAL|1"));
    // The Id is read from the note after writing, so the test does not depend on how the key is
    // made up.
    EXPECT_EQ(lines[1], QStringLiteral("A|4.00|") + nfe.infNFe.Id);
    EXPECT_TRUE(
        lines[2].startsWith(QStringLiteral("B|35|20240101|VENDA DE MERCADORIA|55|1|4321|")));

    EXPECT_EQ(Records(lines, QStringLiteral("H")),
              (QStringList{QStringLiteral("H|1|"), QStringLiteral("H|2|SEGUNDO ITEM")}));
    const QStringList items = Records(lines, QStringLiteral("I"));
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(
        items[0].startsWith(QStringLiteral("I|1001|SEM GTIN|ARMACAO 1|90031100||5102|UN|")));
    EXPECT_TRUE(
        items[1].startsWith(QStringLiteral("I|1002|SEM GTIN|ARMACAO 2|90031100||5102|UN|")));
    // Prices are looked for with their separators, so 300.00 cannot match as part of a longer
    // number.
    EXPECT_TRUE(items[0].contains(QStringLiteral("|300.00|")));
    EXPECT_TRUE(items[1].contains(QStringLiteral("|200.00|")));
    // The scale flag only the second item carries stays with it.
    EXPECT_TRUE(items[0].endsWith(QStringLiteral("|1||||||")));
    // Both endings hold six separators after the 1. A field without a value keeps its place, so S
    // appears in its own position and shifts nothing.
    EXPECT_TRUE(items[1].endsWith(QStringLiteral("|1||||S||")));
    EXPECT_EQ(Records(lines, QStringLiteral("N02")).size(), 2);
    // The rate is written with four decimals and the amount with two: 1.65% of 300 is 4.95, and of
    // 200 is 3.30.
    EXPECT_EQ(Records(lines, QStringLiteral("Q02")),
              (QStringList{QStringLiteral("Q02|01|300.00|1.6500|4.95"),
                           QStringLiteral("Q02|01|200.00|1.6500|3.30")}));
    EXPECT_EQ(Records(lines, QStringLiteral("Y07")).size(), 2);
    // Records of groups that carry the layout's own ids, and of single fields.
    EXPECT_EQ(Records(lines, QStringLiteral("I05c")), QStringList{QStringLiteral("I05c|2006400")});
    // The sample gives this record no value, so the whole record is left out, unlike an empty
    // field inside a record that is written.
    EXPECT_EQ(Records(lines, QStringLiteral("W04c")), QStringList{});
    EXPECT_EQ(Records(lines, QStringLiteral("BA02")), QStringList{QStringLiteral("BA02|") + key});
    EXPECT_EQ(Records(lines, QStringLiteral("ZB")), QStringList{QStringLiteral("ZB||PC-9|")});
    // Nothing of the markers is left, and the XML is the same as without TXT.
    EXPECT_FALSE(writer.Gerador.ArquivoFormatoTXT.contains(QChar(0x00A8)));
    EXPECT_EQ(xml, off.Gerador.ArquivoFormatoXML);
}

TEST(NFeTxtTest, PaymentsAndTheirChangeGoToTheirRecords) {
    samples::UseStateTimeZones();
    TNFe nfe;
    samples::FillNFCe(nfe);
    TNFeW writer(nfe);
    writer.Opcoes.GerarTXTSimultaneamente = true;
    writer.WriteXml();
    const QStringList lines = writer.Gerador.ArquivoFormatoTXT.split(QStringLiteral("\r\n"));
    // The sample sets no indPag, so its place before the payment code stays empty. The change of
    // 50 goes to a record of its own.
    EXPECT_EQ(Records(lines, QStringLiteral("YA01")),
              QStringList{QStringLiteral("YA01||01|200.00")});
    EXPECT_EQ(Records(lines, QStringLiteral("YA09")), QStringList{QStringLiteral("YA09|50.00")});
}
