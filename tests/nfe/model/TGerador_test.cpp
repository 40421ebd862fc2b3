/*
 * Pins down how TGerador turns fields and groups into XML text, alerts and TXT records, along with
 * the text helpers it shares. Most tests take a fresh generator, set its options, make WriteGroup
 * and WriteField calls in document order and compare the accumulated text. A parameterised table
 * covers the formatting of single values by kind. Bad lengths or characters leave an alert and are
 * still written, whereas a date that cannot be converted throws.
 */
#include "nfe/model/TGerador.h"
#include "nfe/model/XmlFieldText.h"
#include "platform/core/ConversionError.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace qv::nfe;

namespace {

// One row of the table: the arguments for a single WriteField call and the exact XML it must
// leave. An empty expected text means that the element is not written at all.
struct FieldCase {
    const char* name;
    TFieldKind kind;
    int min;
    int max;
    int occurrence;
    QVariant value;
    const char* expected;
};

class WriteFieldTable : public ::testing::TestWithParam<FieldCase> {};

TEST_P(WriteFieldTable, WritesTheElementOfTheKind) {
    const FieldCase& c = GetParam();
    // A new generator per row keeps the text of one case out of the next. Alerts are not checked
    // here, so a row proves the output alone.
    TGerador g;
    g.WriteField(c.kind, QStringLiteral("X01"), QStringLiteral("f"), c.min, c.max, c.occurrence,
                 c.value);
    EXPECT_EQ(g.ArquivoFormatoXML.toStdString(), std::string(c.expected)) << c.name;
}

// An occurrence of 0 lets a zero or empty value vanish, 1 forces the element out, and -1
// suppresses it even with a value. A false boolean is not treated as empty and is written at
// occurrence 0. Rounding follows the decimal digits: 1.005 is stored slightly below that value yet
// gives 1.01. Filling goes after the sign: -5 with a minimum of 3 becomes -05, and -5.0 with a
// minimum of 5 becomes -05.00, as the separator is not counted. Tests are named by index because
// the case names contain blanks, which test names may not hold.
INSTANTIATE_TEST_SUITE_P(
    Kinds, WriteFieldTable,
    ::testing::Values(
        FieldCase{"optional zero decimal", fkDecimal2, 1, 15, 0, 0.0, ""},
        FieldCase{"required zero decimal", fkDecimal2, 1, 15, 1, 0.0, "<f>0.00</f>"},
        FieldCase{"half away from zero on the decimal value", fkDecimal2, 1, 15, 1, 12.345,
                  "<f>12.35</f>"},
        FieldCase{"exact text 12.3450", fkDecimal2, 1, 15, 1, QStringLiteral("12.3450"),
                  "<f>12.35</f>"},
        FieldCase{"negative half away from zero", fkDecimal2, 1, 15, 1, -2.675, "<f>-2.68</f>"},
        FieldCase{"carry through the whole part", fkDecimal2, 1, 15, 1, 9.995, "<f>10.00</f>"},
        FieldCase{"1.005 at two decimals", fkDecimal2, 1, 15, 1, 1.005, "<f>1.01</f>"},
        FieldCase{"ten decimals", fkDecimal10, 1, 15, 1, 0.1, "<f>0.1000000000</f>"},
        FieldCase{"unconvertible decimal", fkDecimal4, 1, 15, 1, QStringLiteral("abc"),
                  "<f>0.00</f>"},
        FieldCase{"integer filled to min", fkInteger, 8, 8, 1, 123, "<f>00000123</f>"},
        FieldCase{"required integer zero", fkInteger, 3, 3, 1, 0, "<f>000</f>"},
        FieldCase{"optional integer zero", fkInteger, 1, 3, 0, 0, ""},
        FieldCase{"negative integer filled after its sign", fkInteger, 3, 5, 1, -5, "<f>-05</f>"},
        FieldCase{"negative decimal filled after its sign", fkDecimal2, 5, 15, 1, -5.0,
                  "<f>-05.00</f>"},
        FieldCase{"date", fkDate, 10, 10, 1, QDate(2024, 3, 5), "<f>2024-03-05</f>"},
        FieldCase{"zero date optional", fkDate, 10, 10, 0, QDate(1899, 12, 30), ""},
        FieldCase{"date time", fkDateTime, 0, 19, 1, QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6)),
                  "<f>2024-03-05T08:07:06</f>"},
        FieldCase{"time", fkTime, 0, 8, 1, QTime(8, 7, 6), "<f>08:07:06</f>"},
        FieldCase{"compact date", fkDateCompact, 0, 8, 1, QDate(2024, 3, 5), "<f>20240305</f>"},
        FieldCase{"compact time", fkTimeCompact, 0, 6, 1, QTime(8, 7, 6), "<f>080706</f>"},
        FieldCase{"brazilian date", fkDateBr, 0, 10, 1, QDate(2024, 3, 5), "<f>05/03/2024</f>"},
        FieldCase{"compact date time always empty", fkDateTimeCompact, 0, 14, 0, QDate(2024, 3, 5),
                  "<f></f>"},
        FieldCase{"boolean", fkBoolean, 0, 5, 0, false, "<f>false</f>"},
        FieldCase{"raw keeps blanks", fkRaw, 0, 20, 0, QStringLiteral(" a "), "<f>a</f>"},
        FieldCase{"zero padded", fkZeroPadded, 4, 4, 0, QStringLiteral("7"), "<f>0007</f>"},
        FieldCase{"zero padded empty optional", fkZeroPadded, 4, 4, 0, QStringLiteral(" "), ""},
        FieldCase{"negative occurrence", fkText, 1, 5, -1, QStringLiteral("x"), ""}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(TGeradorTest, EmptyRequiredNatOpInsideIdeWritesSelfClosedAndAlerts) {
    TGerador g;
    // Groups whose opening text starts with one of these entries stay out of the tag path. That is
    // why the alert below begins at <ide> and why the path is empty once ide closes, though NFe
    // and infNFe are still open.
    g.PathExceptions = QStringLiteral("|?xml version|NFe xmlns|infNFe versao|obsCont|obsFisco|");
    g.WriteGroup(QStringLiteral("NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\""));
    g.WriteGroup(QStringLiteral("infNFe versao=\"4.00\" Id=\"NFe1\""));
    g.WriteGroup(QStringLiteral("ide"), QStringLiteral("B01"));
    g.WriteField(fkText, QStringLiteral("B04"), QStringLiteral("natOp"), 1, 60, 1, QString(),
                 QStringLiteral("Descrição da Natureza da Operação"));
    g.WriteGroup(QStringLiteral("/ide"));

    // The missing value does not drop the element: it is written self-closed, and the alert is
    // what tells the caller about it.
    EXPECT_TRUE(g.ArquivoFormatoXML.contains(QLatin1String("<ide><natOp/></ide>")));
    ASSERT_EQ(g.ListaDeAlertas.size(), 1);
    EXPECT_EQ(
        g.ListaDeAlertas[0],
        QStringLiteral(
            "TAG:<ide> ID:B04/natOp(Descrição da Natureza da Operação) - Nenhum valor informado."));
    EXPECT_EQ(g.TagPath, QString());
}

TEST(TGeradorTest, EmptyRequiredWithLongFormWritesStartAndEndTag) {
    TGerador g;
    // The short form is the default, as the test above shows; switching it off changes the text of
    // an empty element, not whether it is written.
    g.Opcoes.TagVaziaNoFormatoResumido = false;
    g.WriteField(fkText, QStringLiteral("B04"), QStringLiteral("natOp"), 1, 60, 1, QString());
    EXPECT_EQ(g.ArquivoFormatoXML, QStringLiteral("<natOp></natOp>"));
}

TEST(TGeradorTest, LengthAlertsCarryTheValueAndStillWrite) {
    TGerador g;
    // One character over the limit of 60, while the second field has one character where two are
    // required. Neither value is cut or padded; each alert quotes the value it is about.
    const QString longText(61, QLatin1Char('a'));
    g.WriteField(fkText, QStringLiteral("C03"), QStringLiteral("xNome"), 2, 60, 1, longText,
                 QStringLiteral("Nome"));
    g.WriteField(fkText, QStringLiteral("C04"), QStringLiteral("xFant"), 2, 60, 1,
                 QStringLiteral("a"));
    EXPECT_EQ(g.ArquivoFormatoXML,
              QStringLiteral("<xNome>") + longText + QStringLiteral("</xNome><xFant>a</xFant>"));
    ASSERT_EQ(g.ListaDeAlertas.size(), 2);
    EXPECT_TRUE(
        g.ListaDeAlertas[0].endsWith(QStringLiteral("Tamanho maior que o máximo permitido [") +
                                     longText + QStringLiteral("].")));
    EXPECT_TRUE(
        g.ListaDeAlertas[1].endsWith(QStringLiteral("Tamanho menor que o mínimo permitido [a].")));
}

TEST(TGeradorTest, DecimalLimitsCountTheSeparatorUnlessSuppressed) {
    TGerador g;
    // A maximum of 15 allows 16 characters once the separator is there: 13 digits, the separator
    // and 2 decimals. The next value is written as 12345678901234.50, which makes 17 and raises
    // the alert.
    g.WriteField(fkDecimal2, QStringLiteral("W03"), QStringLiteral("vBC"), 1, 15, 1,
                 1234567890123.45); // 16 chars
    EXPECT_TRUE(g.ListaDeAlertas.isEmpty());
    g.WriteField(fkDecimal2, QStringLiteral("W03"), QStringLiteral("vBC"), 1, 15, 1,
                 12345678901234.5); // 17 chars
    EXPECT_EQ(g.ListaDeAlertas.size(), 1);

    TGerador s;
    // Suppression removes the decimals when they are zero and otherwise keeps both of them: 10.0
    // becomes 10, but 10.5 becomes 10,50 and not 10,5.
    s.Opcoes.SuprimirDecimais = true;
    s.Opcoes.DecimalChar = QLatin1Char(',');
    s.WriteField(fkDecimal2, QStringLiteral("W03"), QStringLiteral("vBC"), 1, 15, 1, 10.0);
    s.WriteField(fkDecimal2, QStringLiteral("W04"), QStringLiteral("vICMS"), 1, 15, 1, 10.5);
    EXPECT_EQ(s.ArquivoFormatoXML, QStringLiteral("<vBC>10</vBC><vICMS>10,50</vICMS>"));
}

// An amount printed on a screen or report and the same amount in the XML
// must never differ by a centavo: both go through the one rounding rule.
TEST(TGeradorTest, DecimalsRoundAsTheProgramPrintsAmounts) {
    // Mostly values on or near a rounding tie. Some, such as 1.005 and 2.675, are stored just
    // under the tie, where rounding the binary value would go down; 0.125 is stored exactly.
    for (const double value : {12.345, 1.005, -2.675, 9.995, 0.125, 2.5e-3, 1234567.885}) {
        TGerador g;
        g.WriteField(fkDecimal2, QStringLiteral("W03"), QStringLiteral("vBC"), 1, 15, 1, value);
        QString printed = qv::FormatFloat(QStringLiteral("0.00"), value);
        // FormatFloat prints with the regional decimal separator and the XML uses a point, so the
        // separator is evened out and the digits alone are compared.
        printed.replace(qv::RegionalSettings::current().decimalSeparator, QLatin1Char('.'));
        EXPECT_EQ(g.ArquivoFormatoXML, QStringLiteral("<vBC>") + printed + QStringLiteral("</vBC>"))
            << value;
    }
    TGerador g;
    g.WriteField(fkDecimal2, QStringLiteral("W03"), QStringLiteral("vBC"), 1, 15, 1, 12.345);
    EXPECT_EQ(g.ArquivoFormatoXML, QStringLiteral("<vBC>12.35</vBC>"));
    // Expects a decimal comma, so this line depends on the regional settings in force, unlike the
    // loop above.
    EXPECT_EQ(qv::FormatFloat(QStringLiteral("#,##0.00"), 12.345), QStringLiteral("12,35"));
}

TEST(TGeradorTest, DigitsKindFlagsNonDigitsButWrites) {
    // The letter raises one alert, yet the value goes out unchanged; it is not stripped to its
    // digits.
    TGerador g;
    g.WriteField(fkDigits, QStringLiteral("I05"), QStringLiteral("NCM"), 2, 8, 1,
                 QStringLiteral("12a4"));
    EXPECT_EQ(g.ArquivoFormatoXML, QStringLiteral("<NCM>12a4</NCM>"));
    ASSERT_EQ(g.ListaDeAlertas.size(), 1);
    EXPECT_TRUE(g.ListaDeAlertas[0].contains(QStringLiteral("Conteúdo inválido")));
}

TEST(TGeradorTest, UnconvertibleDateThrows) {
    TGerador g;
    // An unreadable decimal becomes 0.00 in the table above, but a date has no such fallback, so
    // callers must be ready for the exception.
    EXPECT_THROW(g.WriteField(fkDate, QStringLiteral("B09"), QStringLiteral("dEmi"), 10, 10, 1,
                              QStringLiteral("not a date")),
                 qv::ConversionError);
}

TEST(TGeradorTest, SomenteValidarRecordsButWritesNothing) {
    TGerador g;
    // Groups and fields are still processed, so the alert for the empty required field is recorded
    // while the XML text stays empty.
    g.Opcoes.SomenteValidar = true;
    g.WriteGroup(QStringLiteral("ide"));
    g.WriteField(fkText, QStringLiteral("B04"), QStringLiteral("natOp"), 1, 60, 1, QString());
    EXPECT_TRUE(g.ArquivoFormatoXML.isEmpty());
    EXPECT_EQ(g.ListaDeAlertas.size(), 1);
}

TEST(TGeradorTest, FieldTextIsPreparedOnlyWhenAsked) {
    TGerador g;
    // Within the first field the accents go, repeated blanks shrink to one, markup characters are
    // escaped, and the CR LF pair becomes a single semicolon.
    g.Opcoes.QuebraLinha = QStringLiteral(";");
    g.WriteField(fkText, QStringLiteral("Z03"), QStringLiteral("infCpl"), 0, 5000, 1,
                 QStringLiteral("Ação  <b>  & \"x\"\r\nlinha 2"));
    // The last argument turns preparation off. Without it the CDATA markers and the ampersand
    // would be escaped and no longer read as CDATA.
    g.WriteField(fkText, QStringLiteral("Z04"), QStringLiteral("raw"), 0, 100, 1,
                 QStringLiteral("<![CDATA[a&b]]>"), QString(), false);
    EXPECT_EQ(g.ArquivoFormatoXML,
              QStringLiteral("<infCpl>Acao &lt;b&gt; &amp; &quot;x&quot;;linha 2</infCpl>"
                             "<raw><![CDATA[a&b]]></raw>"));
}

TEST(TGeradorTest, IndentedLayoutUsesLevelsAndCrLf) {
    TGerador g;
    // Each level adds three blanks and each line ends in CR LF, including the last. The level must
    // be back at 0 after the closing groups, or whatever is written next would start indented.
    g.Opcoes.IdentarXML = true;
    g.WriteGroup(QStringLiteral("a"));
    g.WriteGroup(QStringLiteral("b"));
    g.WriteField(fkText, QStringLiteral("X"), QStringLiteral("c"), 0, 5, 1, QStringLiteral("v"));
    g.WriteGroup(QStringLiteral("/b"));
    g.WriteGroup(QStringLiteral("/a"));
    EXPECT_EQ(g.ArquivoFormatoXML,
              QStringLiteral("<a>\r\n   <b>\r\n      <c>v</c>\r\n   </b>\r\n</a>\r\n"));
    EXPECT_EQ(g.Opcoes.IndentLevel, 0);
}

TEST(TGeradorTest, TagPathFollowsGroupsAndDetIsCutWhole) {
    TGerador g;
    // The path keeps the start tag with its attribute, but the closing call names only det.
    // Closing must remove the whole <det nItem="1"> piece, or the rest of it would remain in the
    // paths of later items.
    g.WriteGroup(QStringLiteral("det nItem=\"1\""));
    g.WriteGroup(QStringLiteral("prod"));
    EXPECT_EQ(g.TagPath, QStringLiteral("<det nItem=\"1\"><prod>"));
    g.WriteGroup(QStringLiteral("/prod"));
    g.WriteGroup(QStringLiteral("/det"));
    EXPECT_EQ(g.TagPath, QString());
}

TEST(TGeradorTest, WriteCnpjCpfChoosesByDigitCount) {
    // Punctuation is dropped before counting: 123.456.789-09 has 11 digits and becomes a CPF.
    TGerador cpf;
    cpf.WriteCnpjCpf(QStringLiteral("E02"), QStringLiteral("E03"),
                     QStringLiteral("123.456.789-09"));
    EXPECT_EQ(cpf.ArquivoFormatoXML, QStringLiteral("<CPF>12345678909</CPF>"));
    EXPECT_TRUE(cpf.ListaDeAlertas.isEmpty());

    TGerador empty;
    // With both flags set, an empty number is written as a CNPJ of 14 zeros.
    empty.WriteCnpjCpf(QStringLiteral("E02"), QStringLiteral("E03"), QString(), true, true);
    EXPECT_EQ(empty.ArquivoFormatoXML, QStringLiteral("<CNPJ>00000000000000</CNPJ>"));

    // Twelve digits fit neither form. The number is written as a CNPJ all the same and leaves two
    // alerts, the second under the combined ID of both fields.
    TGerador twelve;
    twelve.WriteCnpjCpf(QStringLiteral("E02"), QStringLiteral("E03"),
                        QStringLiteral("123456789012"));
    EXPECT_EQ(twelve.ArquivoFormatoXML, QStringLiteral("<CNPJ>123456789012</CNPJ>"));
    ASSERT_EQ(twelve.ListaDeAlertas.size(), 2);
    EXPECT_TRUE(twelve.ListaDeAlertas[1].contains(QStringLiteral("ID:E02-E03/CNPJ-CPF(CNPJ/CPF)")));
}

TEST(TGeradorTest, WriteCnpjForeignPartyWritesEmptyElement) {
    TGerador g;
    // The last argument is the country and decides the outcome. With 1058 the digits are written;
    // with 2496 the number is ignored, the element stays empty, and no alert is raised even for
    // 123.
    g.WriteCnpj(QStringLiteral("C02"), QStringLiteral("11.222.333/0001-81"), 1058);
    g.WriteCnpj(QStringLiteral("C02"), QStringLiteral("123"), 2496);
    EXPECT_EQ(g.ArquivoFormatoXML, QStringLiteral("<CNPJ>11222333000181</CNPJ><CNPJ/>"));
    EXPECT_TRUE(g.ListaDeAlertas.isEmpty());
}

TEST(TGeradorTest, FillsTheTxtLayoutAlongsideTheXml) {
    TGerador g;
    // The ID in angle brackets ties a line to the group written with that ID, and a name followed
    // by the marker is a slot filled by the field of that name. The version comes from the group's
    // attribute and ^ID^ from the argument of FinishTxt. MOD is never written, so its place stays
    // empty, and the C02A line, with no value at all, is dropped.
    g.LayoutArquivoTXT = QStringList{QStringLiteral("<B01>   A|VERSAO\u00A8|^ID^"),
                                     QStringLiteral("<B01>   B|CUF\u00A8|NATOP\u00A8|MOD\u00A8"),
                                     QStringLiteral("<C02>   C02A|CNPJ\u00A8")};
    g.WriteGroup(QStringLiteral("infNFe versao=\"4.00\""), QStringLiteral("B01"));
    g.WriteField(fkInteger, QStringLiteral("B02"), QStringLiteral("cUF"), 2, 2, 1, 35);
    g.WriteField(fkText, QStringLiteral("B03"), QStringLiteral("natOp"), 1, 60, 1,
                 QStringLiteral("Venda"));
    g.WriteGroup(QStringLiteral("emit"), QStringLiteral("C02"));
    // Comes after the last write and before the text is read, since it supplies the Id for the
    // first record.
    g.FinishTxt(QStringLiteral("NFe123"));
    EXPECT_EQ(g.ArquivoFormatoTXT, QStringLiteral("A|4.00|NFe123\r\nB|35|Venda|"));
}

TEST(XmlFieldTextTest, PrepareFieldTextRemovesAccentsEscapesAndCollapses) {
    // Blanks shrink to one and the ampersand is escaped. In the next case the euro sign has no
    // plain counterpart and disappears, and the blanks around it merge into one.
    EXPECT_EQ(PrepareFieldText(true, QStringLiteral("A  &  B"), true, true, QString()),
              QStringLiteral("A &amp; B"));
    EXPECT_EQ(
        PrepareFieldText(true, QStringLiteral("Óculos ÇÃO ñ ÿ ÷ € x"), true, false, QString()),
        QStringLiteral("Oculos CAO n y / x"));
    // LF, CR LF and CR each become one replacement, so the CR LF pair does not count twice.
    // Without a replacement the break is removed and the lines join, as the last check shows.
    EXPECT_EQ(
        PrepareFieldText(false, QStringLiteral("a\nb\r\nc\rd"), false, true, QStringLiteral("\n")),
        QStringLiteral("a\nb\nc\nd"));
    EXPECT_EQ(PrepareFieldText(false, QStringLiteral("a\r\nb"), false, true, QString()),
              QStringLiteral("ab"));
}

TEST(XmlFieldTextTest, TagInListMatchesEntryPrefixes) {
    const QString list = QStringLiteral("|?xml version|NFe xmlns|infNFe versao|");
    // An entry matches when the tag text starts with it. infNFeSupl fails because the entry goes
    // on with a blank and versao after infNFe. The empty entry between two bars must not count, or
    // it would match every tag.
    EXPECT_TRUE(TagInList(QStringLiteral("infNFe versao=\"4.00\""), list));
    EXPECT_FALSE(TagInList(QStringLiteral("infNFeSupl"), list));
    EXPECT_FALSE(TagInList(QStringLiteral("x"), QStringLiteral("||")));
}

} // namespace
