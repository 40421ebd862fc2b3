/*
 * Exercises TNFeR by feeding it document text and comparing the TNFe it fills with expected
 * values. The text comes either from TNFeW, for round trips, or from literals written by hand, for
 * rules that a round trip cannot show because reader and writer could agree on the same mistake.
 * In most tests the path is Write or a literal, then Read, then assertions on the filled object;
 * the refusal test drives the reader itself because it expects exceptions. The text must be in
 * Leitor.Arquivo before ReadXml runs, and the fixture sets the state time zones before each test
 * body.
 */
#include "nfe/model/EQvDFeException.h"
#include "nfe/model/TNFeR.h"
#include "nfe/model/TNFeW.h"
#include "tests/nfe/model/NFeSamples.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace qv::nfe;

namespace {

// The leading space belongs to the match: removing it together with the attribute leaves a clean
// <NFe> rather than <NFe > in the text.
const QString kNameSpace = QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
// A fixed offset of -10800 seconds, with no daylight saving rule, so expected times do not depend
// on the date or on the zone of the machine that runs the tests.
const QTimeZone kSaoPaulo(-3 * 3600);

// The result of WriteXml is dropped, so a document that raises alerts still yields its text. Tests
// that use this helper judge the text and not the writer's verdict.
QString Write(TNFe& nfe) {
    TNFeW writer(nfe);
    writer.WriteXml();
    return writer.Gerador.ArquivoFormatoXML;
}

// The reader gets the text as its owner gives it: without the namespace.
void Read(const QString& xml, TNFe& nfe) {
    // The reader fills the object it was constructed with, so the result reaches the caller
    // through the reference. The function returns void because ASSERT_TRUE needs that; a failure
    // leaves only this helper, and the calling test goes on with whatever was read.
    TNFeR reader(nfe);
    reader.Leitor.Arquivo = QString(xml).remove(kNameSpace);
    ASSERT_TRUE(reader.ReadXml());
}

// Call it after the sample has been filled. The "?p=" in the address is also the anchor that the
// CDATA case below replaces, so changing that part would silently turn that case into a copy of
// the plain one.
void FillQrCode(TNFe& n) {
    n.infNFeSupl.qrCode = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p="
                                         "35240311222333000181650010000000011123456780|2|2|1|"
                                         "5A1B2C3D4E5F60718293A4B5C6D7E8F901234567");
    n.infNFeSupl.urlChave =
        QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
}

// Turns a filled note into a processed one. The key carries the number as 000004321, which agrees
// with the nNF of 4321 that the sample note has.
void FillProtocol(TNFe& n) {
    TProcNFe& p = n.procNFe;
    p.tpAmb = TqvTipoAmbiente::taProducao;
    p.verAplic = QStringLiteral("SP_NFE_PL009_V4");
    p.chNFe = QStringLiteral("35240711222333000181550010000043211202401010");
    // No zone is given here. The text gets the state's offset when it is written, which is why the
    // value is later expected back as 14:31:05 at -03:00.
    p.dhRecbto = QDateTime(QDate(2024, 7, 1), QTime(14, 31, 5));
    p.nProt = QStringLiteral("135240000012345");
    p.digVal = QStringLiteral("q1w2e3r4t5y6u7i8o9p0a1s2d3f=");
    p.cStat = 100;
    p.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
}

} // namespace

// Shared by all tests of this suite; it holds no document, so each test builds its own TNFe and
// nothing carries over.
class TNFeRTest : public ::testing::Test {
protected:
    void SetUp() override { samples::UseStateTimeZones(); }
};

// Writes a document, reads the text into an empty object and writes that again. Comparing text
// covers whatever the writer emits without naming fields, but a value that never reaches the text,
// or that is lost and written the same by default, goes unnoticed here.
TEST_F(TNFeRTest, WrittenDocumentsReadBackAndWriteAgainByteForByte) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*fill)(TNFe&);
    };
    const Case cases[] = {
        {"NF-e", [](TNFe& n) { samples::FillNFe(n); }},
        {"NFC-e with QR code",
         [](TNFe& n) {
             samples::FillNFCe(n);
             FillQrCode(n);
         }},
        {"NFC-e with a QR code in CDATA sections",
         [](TNFe& n) {
             samples::FillNFCe(n);
             FillQrCode(n);
             // The address becomes "...?x=]]>&p=...". The sequence "]]>" ends a CDATA section, so
             // it cannot stand inside a single one; the writer has to split the text and the
             // reader has to join the pieces again without loss.
             n.infNFeSupl.qrCode.replace(QStringLiteral("?p="), QStringLiteral("?x=]]>&p="));
         }},
        {"processed NF-e",
         [](TNFe& n) {
             samples::FillNFe(n);
             FillProtocol(n);
         }},
    };
    for (const Case& c : cases) {
        // Adds the case name to a failure, including one raised inside Read, which otherwise would
        // not tell which document was at work.
        SCOPED_TRACE(c.name);
        TNFe original;
        c.fill(original);
        const QString first = Write(original);
        // A new object, so that a field the reader skips shows up as a difference instead of being
        // hidden by the original's value.
        TNFe copy;
        Read(first, copy);
        // Read has removed the namespace from its own copy only; first still has it, and the
        // second writing puts it back, so the two texts can be equal. The conversion to
        // std::string lets a failure print readable text.
        EXPECT_EQ(Write(copy).toStdString(), first.toStdString());
    }
}

// Complements the round trip: a value that reader and writer both misplace would survive that
// test, but not a comparison with the literal numbers here.
TEST_F(TNFeRTest, ReadsTheValuesOfTheDocument) {
    TNFe original;
    samples::FillNFe(original);
    FillProtocol(original);
    TNFe n;
    Read(Write(original), n);

    EXPECT_DOUBLE_EQ(n.infNFe.versao, 4.0);
    EXPECT_EQ(n.infNFe.Id, original.infNFe.Id);
    EXPECT_EQ(n.ide.nNF, 4321);
    // Read back as written: the reading with the state's offset.
    EXPECT_EQ(n.ide.dhEmi, QDateTime(QDate(2024, 7, 1), QTime(14, 30, 0), kSaoPaulo));
    EXPECT_EQ(n.emit.CNPJ_CPF, QStringLiteral("11222333000181"));
    EXPECT_EQ(n.dest.enderDest.xCpl, QStringLiteral("AP 12"));
    EXPECT_EQ(n.dest.indIEDest, TqvIndIEDest::inNaoContribuinte);
    // Asserted rather than expected, since the lines below index the collection and must not run
    // when an item is missing. The same holds for the other counts checked before an index.
    ASSERT_EQ(n.det.Count(), 2);
    EXPECT_EQ(n.det[0].infAdProd, QStringLiteral("LENTE ANTIRREFLEXO"));
    EXPECT_EQ(n.det[1].prod.vProd, Fixed4(200));
    EXPECT_EQ(n.det[1].imposto.ICMS.vICMS, Fixed4(36));
    EXPECT_EQ(n.det[1].imposto.COFINS.pCOFINS, Fixed4(7.6));
    EXPECT_EQ(n.total.ICMSTot.vPIS, Fixed4(8.25));
    ASSERT_EQ(n.cobr.dup.Count(), 2);
    // Only the day is compared, because a due date is written without time or zone.
    EXPECT_EQ(n.cobr.dup[1].dVenc.date(), QDate(2024, 9, 1));
    ASSERT_EQ(n.pag.Count(), 1);
    EXPECT_EQ(n.pag[0].tPag, TqvTPag::fpBoletoBancario);
    EXPECT_EQ(n.procNFe.nProt, QStringLiteral("135240000012345"));
    EXPECT_EQ(n.procNFe.cStat, 100);
    // QDateTime compares instants: 14:31:05 at -03:00 is 17:31:05 UTC. The check fails if the
    // reader ignores the offset on a machine whose local zone differs.
    EXPECT_EQ(n.procNFe.dhRecbto, QDateTime(QDate(2024, 7, 1), QTime(14, 31, 5), kSaoPaulo));
}

// ---- the reader's own rules --------------------------------------------------------------

namespace {

// A small document of its own: three items out of number order, a zone
// suffix on its dates and a comma as the decimal mark of its version.
QString QuirkFixture(
    const QString& id = QStringLiteral("NFe35240711222333000181550010000000011000000018")) {
    // The text leaves things out on purpose: there is no dest, item 2 has no IPI, and item 1 has
    // an IPI without a situation group. The id is a parameter so that the refusal test can pass a
    // bare prefix. The tests cut and replace exact substrings of this text, so a change of
    // spelling here can make those edits do nothing.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe><infNFe versao=\"4,00\" Id=\"") +
           id +
           QStringLiteral(
               "\"><ide><cUF>35</cUF><cNF>00000000</cNF><natOp>VENDA &amp; TROCA</natOp>"
               "<mod>55</mod><serie>1</serie><nNF>1</nNF>"
               "<dhEmi>2024-07-01T09:15:30-03:00</dhEmi><dhSaiEnt>2024-07-02T18:00:00+01:00</"
               "dhSaiEnt>"
               "<tpNF>0</tpNF></ide>"
               "<det "
               "nItem=\"3\"><prod><cProd>C</cProd><qCom>2,5000</qCom><vUnCom>1.2345678901</vUnCom>"
               "<indTot>1</indTot></prod><imposto><ICMS><ICMSPart><orig>0</orig><CST>90</CST>"
               "</ICMSPart></ICMS><IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI></imposto>"
               "<infAdProd>LINHA 1\r\nLINHA 2\nFIM</infAdProd></det>\r\n"
               "<det nItem=\"1\"><prod><cProd>A</cProd></prod><imposto><ICMS><ICMSST><orig>0</orig>"
               "<CST>60</CST></ICMSST></ICMS><IPI><cEnq>999</cEnq></IPI></imposto></det>\r\n"
               "<det "
               "nItem=\"2\"><prod><cProd>B</cProd></prod><imposto><ICMS><ICMSSN102><orig>0</orig>"
               "<CSOSN>102</CSOSN></ICMSSN102></ICMS></imposto></det>\r\n"
               "<total><ICMSTot><vNF>1.234,56</vNF></ICMSTot></total></infNFe></NFe>");
}

} // namespace

// Pins the reader's tolerance and its defaults, which the writer's own output would not reach:
// comma decimals, items out of order, foreign offsets and absent groups.
TEST_F(TNFeRTest, ReadsTheFixtureByItsOwnRules) {
    TNFe n;
    Read(QuirkFixture(), n);
    EXPECT_DOUBLE_EQ(n.infNFe.versao, 4.0);
    EXPECT_EQ(n.ide.natOp, QStringLiteral("VENDA & TROCA"));
    // The text has cNF 00000000, yet the field becomes -2 and not 0. The marker keeps a code that
    // was really zero distinguishable from one that was not given.
    EXPECT_EQ(n.ide.cNF, -2) << "a zero code must survive a new access key";
    // Date-times are taken as written, with the offset they carry.
    EXPECT_EQ(n.ide.dhEmi, QDateTime(QDate(2024, 7, 1), QTime(9, 15, 30), kSaoPaulo));
    // The +01:00 differs from the offset of the state, so this fails if the reader applies the
    // state's zone instead of the one in the text.
    EXPECT_EQ(n.ide.dhSaiEnt, QDateTime(QDate(2024, 7, 2), QTime(18, 0, 0), QTimeZone(3600)));
    // The text is "1.234,56": with a comma present, the dot is a thousands mark and falls away.
    // The unit price below, "1.2345678901", has no comma, so its dot is the decimal mark. A reader
    // that simply swapped the marks would spoil one of the two.
    EXPECT_EQ(n.total.ICMSTot.vNF, Fixed4(1234.56));
    EXPECT_EQ(n.dest.indIEDest, TqvIndIEDest::inNaoContribuinte) << "no dest: not a taxpayer";

    // Items in text order, each with the number of its own attribute.
    ASSERT_EQ(n.det.Count(), 3);
    // The index in det is the place in the text and nItem is the attribute, so det[0] is number 3.
    // Nothing sorts or renumbers the items.
    EXPECT_EQ(n.det[0].prod.nItem, 3);
    EXPECT_EQ(n.det[1].prod.nItem, 1);
    EXPECT_EQ(n.det[2].prod.nItem, 2);
    EXPECT_EQ(n.det[0].prod.cProd, QStringLiteral("C"));
    EXPECT_EQ(n.det[2].prod.cProd, QStringLiteral("B"));
    EXPECT_EQ(n.det[0].prod.qCom, Fixed4(2.5));
    // Compared as a double because the ten decimals of the unit price have to survive, while the
    // quantity above is compared as a Fixed4.
    EXPECT_DOUBLE_EQ(n.det[0].prod.vUnCom, 1.2345678901);
    // The CR LF pair between the first two parts vanishes without leaving a space, while the
    // single LF before FIM stays. Line breaks are thus removed as pairs and not character by
    // character.
    EXPECT_EQ(n.det[0].infAdProd, QStringLiteral("LINHA 1LINHA 2\nFIM"));

    // Situations told apart by their group; codes of the other regime empty.
    EXPECT_EQ(n.det[0].imposto.ICMS.CST, TqvCstIcms::cstPart90);
    EXPECT_EQ(n.det[1].imposto.ICMS.CST, TqvCstIcms::cstRep60);
    // Item 3 has a CST and no CSOSN, item 2 the reverse. The absent code must become the explicit
    // empty member, not the first real code of its table.
    EXPECT_EQ(n.det[0].imposto.ICMS.CSOSN, TqvCsosn::csosnVazio);
    EXPECT_EQ(n.det[2].imposto.ICMS.CSOSN, TqvCsosn::csosn102);
    EXPECT_EQ(n.det[2].imposto.ICMS.CST, TqvCstIcms::cstVazio);
    // IPI without a situation group takes the crosswise code of the direction.
    EXPECT_EQ(n.det[0].imposto.IPI.CST, TqvCstIpi::ipi53);
    EXPECT_EQ(n.det[1].imposto.IPI.CST, TqvCstIpi::ipi53);
}

// Both attributes are needed before anything else is read; without them ReadXml throws instead of
// returning false.
TEST_F(TNFeRTest, RefusesADocumentWithoutIdOrVersion) {
    // An Id of only "NFe" has a prefix but no key and counts as missing, just like an absent
    // attribute. A version that is no number is reported as missing too. "4,00" occurs once in the
    // fixture, so the replacement touches the version alone.
    const struct {
        QString xml;
        QString message;
    } cases[] = {
        {QuirkFixture(QStringLiteral("NFe")), QStringLiteral("Não encontrei o atributo: Id")},
        {QuirkFixture().remove(
             QStringLiteral(" Id=\"NFe35240711222333000181550010000000011000000018\"")),
         QStringLiteral("Não encontrei o atributo: Id")},
        {QuirkFixture().replace(QStringLiteral("4,00"), QStringLiteral("quatro")),
         QStringLiteral("Não encontrei o atributo: versao")},
    };
    for (const auto& c : cases) {
        TNFe n;
        // The reader is driven directly because Read asserts success and could not look at the
        // exception.
        TNFeR reader(n);
        reader.Leitor.Arquivo = c.xml;
        try {
            reader.ReadXml();
            // Reached only when nothing was thrown. It records a failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << "no exception for " << c.message.toStdString();
        } catch (const EQvDFeException& e) {
            // The full text is compared, accents included, so the message is part of the contract.
            // An exception of another type is not caught here and fails the test as a whole.
            EXPECT_EQ(e.Message(), c.message);
        }
        // The refusal comes before the items are read: the fixture has three, and the caller's
        // object must not hold any of them.
        EXPECT_EQ(n.det.Count(), 0);
    }
}

// A missing total group makes the reader skip the items, but it is not an error: Read still
// asserts success and the header is filled, as nNF shows. The pattern works without a multi-line
// option because the fixture has no line break inside the group.
TEST_F(TNFeRTest, ReadsNoItemsWithoutTotals) {
    TNFe n;
    Read(QuirkFixture().remove(QRegularExpression(QStringLiteral("<total>.*</total>"))), n);
    EXPECT_EQ(n.det.Count(), 0);
    EXPECT_EQ(n.ide.nNF, 1);
}

// ---- a supplier's document ------------------------------------------------------------

namespace {

// An NF-e of a lens supplier as another issuer's program writes it: indented,
// CR LF line breaks, a processed document with its protocol, and optional
// groups that the shop's own notes do not use.
const char* const kSupplierNFe = R"(<?xml version="1.0" encoding="UTF-8"?>
<nfeProc versao="4.00">
  <NFe>
    <infNFe Id="NFe41240598765432000110550020000123451987654321" versao="4.00">
      <ide>
        <cUF>41</cUF><cNF>98765432</cNF><natOp>VENDA PRODUCAO DO ESTABELECIMENTO</natOp>
        <mod>55</mod><serie>2</serie><nNF>12345</nNF>
        <dhEmi>2024-05-20T10:11:12-03:00</dhEmi><tpNF>1</tpNF><idDest>2</idDest>
        <cMunFG>4106902</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>1</cDV><tpAmb>1</tpAmb>
        <finNFe>1</finNFe><indFinal>0</indFinal><indPres>9</indPres><procEmi>0</procEmi>
        <verProc>ERP LENTES 7.2</verProc>
      </ide>
      <emit>
        <CNPJ>98765432000110</CNPJ><xNome>LABORATORIO OPTICO SUL LTDA</xNome><xFant>LAB SUL</xFant>
        <enderEmit>
          <xLgr>RUA XV DE NOVEMBRO</xLgr><nro>2000</nro><xCpl>SALA 3</xCpl><xBairro>CENTRO</xBairro>
          <cMun>4106902</cMun><xMun>CURITIBA</xMun><UF>PR</UF><CEP>80020310</CEP>
          <cPais>1058</cPais><xPais>BRASIL</xPais><fone>4133334444</fone>
        </enderEmit>
        <IE>9012345678</IE><CRT>3</CRT>
      </emit>
      <dest>
        <CNPJ>11222333000181</CNPJ><xNome>OTICA QUORVIN LTDA</xNome>
        <enderDest>
          <xLgr>RUA DAS FLORES</xLgr><nro>100</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun>
          <xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais>
        </enderDest>
        <indIEDest>1</indIEDest><IE>110042490114</IE><email>compras@quorvin.com.br</email>
      </dest>
      <det nItem="1">
        <prod>
          <cProd>LS-1.67-AR</cProd><cEAN>7891234567895</cEAN><xProd>LENTE 1.67 ANTIRREFLEXO</xProd>
          <NCM>90015000</NCM><CEST>2006400</CEST><indEscala>S</indEscala><CFOP>6101</CFOP>
          <uCom>PAR</uCom><qCom>10.0000</qCom><vUnCom>85.5000000000</vUnCom><vProd>855.00</vProd>
          <cEANTrib>7891234567895</cEANTrib><uTrib>PAR</uTrib><qTrib>10.0000</qTrib>
          <vUnTrib>85.5000000000</vUnTrib><vFrete>20.00</vFrete><vDesc>5.00</vDesc><indTot>1</indTot>
          <xPed>PC-778</xPed><nItemPed>1</nItemPed>
        </prod>
        <imposto>
          <vTotTrib>120.35</vTotTrib>
          <ICMS>
            <ICMS10>
              <orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>870.00</vBC><pICMS>12.0000</pICMS>
              <vICMS>104.40</vICMS><modBCST>4</modBCST><pMVAST>40.0000</pMVAST>
              <vBCST>1218.00</vBCST><pICMSST>18.0000</pICMSST><vICMSST>114.84</vICMSST>
            </ICMS10>
          </ICMS>
          <IPI>
            <cEnq>999</cEnq>
            <IPITrib><CST>50</CST><vBC>870.00</vBC><pIPI>5.0000</pIPI><vIPI>43.50</vIPI></IPITrib>
          </IPI>
          <PIS><PISAliq><CST>01</CST><vBC>870.00</vBC><pPIS>1.6500</pPIS><vPIS>14.36</vPIS></PISAliq></PIS>
          <COFINS><COFINSAliq><CST>01</CST><vBC>870.00</vBC><pCOFINS>7.6000</pCOFINS><vCOFINS>66.12</vCOFINS></COFINSAliq></COFINS>
        </imposto>
        <infAdProd>LOTE 2405-A</infAdProd>
      </det>
      <total>
        <ICMSTot>
          <vBC>870.00</vBC><vICMS>104.40</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>
          <vBCST>1218.00</vBCST><vST>114.84</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet>
          <vProd>855.00</vProd><vFrete>20.00</vFrete><vSeg>0.00</vSeg><vDesc>5.00</vDesc>
          <vII>0.00</vII><vIPI>43.50</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>14.36</vPIS>
          <vCOFINS>66.12</vCOFINS><vOutro>0.00</vOutro><vNF>1028.34</vNF><vTotTrib>120.35</vTotTrib>
        </ICMSTot>
      </total>
      <transp>
        <modFrete>0</modFrete>
        <transporta>
          <CNPJ>11444777000161</CNPJ><xNome>TRANSPORTES RAPIDOS</xNome><IE>123456789</IE>
          <xEnder>AV BRASIL 10</xEnder><xMun>CURITIBA</xMun><UF>PR</UF>
        </transporta>
        <vol>
          <qVol>2</qVol><esp>CAIXA</esp><marca>LAB SUL</marca><nVol>1/2</nVol>
          <pesoL>3.250</pesoL><pesoB>3.800</pesoB>
          <lacres><nLacre>L-001</nLacre></lacres><lacres><nLacre>L-002</nLacre></lacres>
        </vol>
      </transp>
      <cobr>
        <fat><nFat>12345</nFat><vOrig>1033.34</vOrig><vDesc>5.00</vDesc><vLiq>1028.34</vLiq></fat>
        <dup><nDup>001</nDup><dVenc>2024-06-19</dVenc><vDup>514.17</vDup></dup>
        <dup><nDup>002</nDup><dVenc>2024-07-19</dVenc><vDup>514.17</vDup></dup>
      </cobr>
      <pag>
        <detPag><indPag>1</indPag><tPag>15</tPag><vPag>1028.34</vPag></detPag>
      </pag>
      <infAdic>
        <infAdFisco>ICMS ST RETIDO CONFORME PROTOCOLO</infAdFisco>
        <infCpl>PEDIDO PC-778 &amp; ENTREGA EM 2 VOLUMES</infCpl>
        <obsCont xCampo="Vendedor"><xTexto>CARLOS</xTexto></obsCont>
      </infAdic>
    </infNFe>
  </NFe>
  <protNFe versao="4.00">
    <infProt>
      <tpAmb>1</tpAmb><verAplic>PR-v4_7_9</verAplic>
      <chNFe>41240598765432000110550020000123451987654321</chNFe>
      <dhRecbto>2024-05-20T10:12:01-03:00</dhRecbto><nProt>141240000098765</nProt>
      <digVal>abcdEFGHijklMNOPqrstUVWXyz0=</digVal><cStat>100</cStat>
      <xMotivo>Autorizado o uso da NF-e</xMotivo>
    </infProt>
  </protNFe>
</nfeProc>
)";

} // namespace

// Goes through a complete document that TNFeW did not write. Unlike the fixture above, it has Id
// before versao, a wrapping nfeProc with a versao of its own, and white space between tags, none
// of which may disturb the values.
TEST_F(TNFeRTest, ReadsASupplierDocumentWithoutLoss) {
    TNFe n;
    // The literal is compiled with plain LF, so the CR LF breaks of the supplier's file are made
    // here. They fall between tags and must leave no trace in the values.
    Read(QString::fromUtf8(kSupplierNFe).replace(QStringLiteral("\n"), QStringLiteral("\r\n")), n);

    EXPECT_EQ(n.infNFe.Id, QStringLiteral("NFe41240598765432000110550020000123451987654321"));
    const TIde& ide = n.ide;
    EXPECT_EQ(ide.cUF, 41);
    // The code also stands in the key, just before the check digit: ...1 98765432 1. A code that
    // is not zero is taken as it is, unlike the zero that becomes -2 in the fixture test.
    EXPECT_EQ(ide.cNF, 98765432);
    EXPECT_EQ(ide.natOp, QStringLiteral("VENDA PRODUCAO DO ESTABELECIMENTO"));
    EXPECT_EQ(ide.mod, 55);
    EXPECT_EQ(ide.serie, 2);
    EXPECT_EQ(ide.nNF, 12345);
    EXPECT_EQ(ide.dhEmi, QDateTime(QDate(2024, 5, 20), QTime(10, 11, 12), kSaoPaulo));
    EXPECT_EQ(ide.tpNF, TqvTpNF::tnSaida);
    EXPECT_EQ(ide.idDest, TqvIdDest::doInterestadual);
    EXPECT_EQ(ide.cMunFG, 4106902);
    EXPECT_EQ(ide.tpImp, TqvTipoImpressao::tiRetrato);
    EXPECT_EQ(ide.tpEmis, TqvTipoEmissao::teNormal);
    EXPECT_EQ(ide.cDV, 1);
    EXPECT_EQ(ide.tpAmb, TqvTipoAmbiente::taProducao);
    EXPECT_EQ(ide.finNFe, TqvFinNFe::finNormal);
    EXPECT_EQ(ide.indFinal, TqvIndFinal::cfNao);
    // Enumerations are checked by member and not by number: the text 9 has to arrive as pcOutros,
    // whatever ordinal that member has.
    EXPECT_EQ(ide.indPres, TqvIndPres::pcOutros);
    EXPECT_EQ(ide.procEmi, TqvProcEmi::peAplicativoContribuinte);
    EXPECT_EQ(ide.verProc, QStringLiteral("ERP LENTES 7.2"));

    const TEmit& emit = n.emit;
    EXPECT_EQ(emit.CNPJ_CPF, QStringLiteral("98765432000110"));
    EXPECT_EQ(emit.xNome, QStringLiteral("LABORATORIO OPTICO SUL LTDA"));
    EXPECT_EQ(emit.xFant, QStringLiteral("LAB SUL"));
    EXPECT_EQ(emit.IE, QStringLiteral("9012345678"));
    EXPECT_EQ(emit.CRT, TqvCrt::crtRegimeNormal);
    const TEndereco& e = emit.enderEmit;
    EXPECT_EQ(e.xLgr, QStringLiteral("RUA XV DE NOVEMBRO"));
    EXPECT_EQ(e.nro, QStringLiteral("2000"));
    EXPECT_EQ(e.xCpl, QStringLiteral("SALA 3"));
    EXPECT_EQ(e.xBairro, QStringLiteral("CENTRO"));
    EXPECT_EQ(e.cMun, 4106902);
    EXPECT_EQ(e.xMun, QStringLiteral("CURITIBA"));
    EXPECT_EQ(e.UF, QStringLiteral("PR"));
    // The postal code is held as a number while the telephone below stays text.
    EXPECT_EQ(e.CEP, 80020310);
    EXPECT_EQ(e.cPais, 1058);
    EXPECT_EQ(e.xPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(e.fone, QStringLiteral("4133334444"));

    const TDest& dest = n.dest;
    EXPECT_EQ(dest.CNPJ_CPF, QStringLiteral("11222333000181"));
    EXPECT_EQ(dest.xNome, QStringLiteral("OTICA QUORVIN LTDA"));
    EXPECT_EQ(dest.indIEDest, TqvIndIEDest::inContribuinte);
    EXPECT_EQ(dest.IE, QStringLiteral("110042490114"));
    EXPECT_EQ(dest.email, QStringLiteral("compras@quorvin.com.br"));
    // The text is 01001000. As a number it loses its leading zero, so code that prints it has to
    // pad it to eight digits again.
    EXPECT_EQ(dest.enderDest.CEP, 1001000);
    EXPECT_EQ(dest.enderDest.xMun, QStringLiteral("SAO PAULO"));

    ASSERT_EQ(n.det.Count(), 1);
    // A reference into the collection; it is valid as long as n lives and its items are not
    // changed, which holds for the rest of this test.
    const TDetCollectionItem& d = n.det[0];
    EXPECT_EQ(d.infAdProd, QStringLiteral("LOTE 2405-A"));
    const TProd& p = d.prod;
    EXPECT_EQ(p.nItem, 1);
    EXPECT_EQ(p.cProd, QStringLiteral("LS-1.67-AR"));
    EXPECT_EQ(p.cEAN, QStringLiteral("7891234567895"));
    EXPECT_EQ(p.xProd, QStringLiteral("LENTE 1.67 ANTIRREFLEXO"));
    // Classification codes are text, so leading zeros would be kept, in contrast to the postal
    // code above.
    EXPECT_EQ(p.NCM, QStringLiteral("90015000"));
    EXPECT_EQ(p.CEST, QStringLiteral("2006400"));
    EXPECT_EQ(p.indEscala, TqvIndEscala::iesRelevante);
    EXPECT_EQ(p.CFOP, QStringLiteral("6101"));
    EXPECT_EQ(p.uCom, QStringLiteral("PAR"));
    EXPECT_EQ(p.qCom, Fixed4(10));
    EXPECT_DOUBLE_EQ(p.vUnCom, 85.5);
    EXPECT_EQ(p.vProd, Fixed4(855));
    EXPECT_EQ(p.cEANTrib, QStringLiteral("7891234567895"));
    EXPECT_EQ(p.uTrib, QStringLiteral("PAR"));
    EXPECT_EQ(p.qTrib, Fixed4(10));
    EXPECT_DOUBLE_EQ(p.vUnTrib, 85.5);
    EXPECT_EQ(p.vFrete, Fixed4(20));
    EXPECT_EQ(p.vDesc, Fixed4(5));
    EXPECT_EQ(p.indTot, TqvIndTot::itSomaTotalNFe);
    EXPECT_EQ(p.xPed, QStringLiteral("PC-778"));
    // Stays text, although nItem, which looks alike, is a number.
    EXPECT_EQ(p.nItemPed, QStringLiteral("1"));

    const TImposto& t = d.imposto;
    EXPECT_EQ(t.vTotTrib, Fixed4(120.35));
    const TICMS& icms = t.ICMS;
    EXPECT_EQ(icms.orig, TqvOrig::oeNacional);
    // CST occurs in four tax groups of this item, with 10, 50, 01 and 01. Each must be looked up
    // inside its own group, or the first one found would be given to all.
    EXPECT_EQ(icms.CST, TqvCstIcms::cst10);
    EXPECT_EQ(icms.modBC, TqvModBC::dbiValorOperacao);
    // The amounts of the fixture agree with each other: 855 + 20 - 5 = 870 is the base, and 12 %
    // of it is 104.40. The assertions compare only with the text, so keep the figures in step by
    // hand when changing one.
    EXPECT_EQ(icms.vBC, Fixed4(870));
    EXPECT_EQ(icms.pICMS, Fixed4(12));
    EXPECT_EQ(icms.vICMS, Fixed4(104.4));
    EXPECT_EQ(icms.modBCST, TqvModBCST::dbisMargemValorAgregado);
    EXPECT_EQ(icms.pMVAST, Fixed4(40));
    EXPECT_EQ(icms.vBCST, Fixed4(1218));
    EXPECT_EQ(icms.pICMSST, Fixed4(18));
    // With the 40 % margin the base is 870 x 1.4 = 1218; 18 % of that is 219.24, less the 104.40
    // above gives 114.84.
    EXPECT_EQ(icms.vICMSST, Fixed4(114.84));
    EXPECT_EQ(t.IPI.cEnq, QStringLiteral("999"));
    EXPECT_EQ(t.IPI.CST, TqvCstIpi::ipi50);
    EXPECT_EQ(t.IPI.vBC, Fixed4(870));
    EXPECT_EQ(t.IPI.pIPI, Fixed4(5));
    EXPECT_EQ(t.IPI.vIPI, Fixed4(43.5));
    EXPECT_EQ(t.PIS.CST, TqvCstPis::pis01);
    EXPECT_EQ(t.PIS.vPIS, Fixed4(14.36));
    EXPECT_EQ(t.COFINS.CST, TqvCstCofins::cof01);
    EXPECT_EQ(t.COFINS.pCOFINS, Fixed4(7.6));
    EXPECT_EQ(t.COFINS.vCOFINS, Fixed4(66.12));

    // Many tags here, such as vBC, vICMS and vProd, also occur in the item. The totals must come
    // from ICMSTot, not from the first match in the document.
    const TICMSTot& tot = n.total.ICMSTot;
    EXPECT_EQ(tot.vBC, Fixed4(870));
    EXPECT_EQ(tot.vICMS, Fixed4(104.4));
    EXPECT_EQ(tot.vBCST, Fixed4(1218));
    EXPECT_EQ(tot.vST, Fixed4(114.84));
    EXPECT_EQ(tot.vProd, Fixed4(855));
    EXPECT_EQ(tot.vFrete, Fixed4(20));
    EXPECT_EQ(tot.vDesc, Fixed4(5));
    EXPECT_EQ(tot.vIPI, Fixed4(43.5));
    EXPECT_EQ(tot.vPIS, Fixed4(14.36));
    EXPECT_EQ(tot.vCOFINS, Fixed4(66.12));
    // 855 - 5 + 20 + 114.84 + 43.50 = 1028.34, which is also the net value of the bill and the sum
    // of its two instalments of 514.17.
    EXPECT_EQ(tot.vNF, Fixed4(1028.34));
    EXPECT_EQ(tot.vTotTrib, Fixed4(120.35));

    const TTransp& tr = n.transp;
    EXPECT_EQ(tr.modFrete, TqvModFrete::mfRemetente);
    EXPECT_EQ(tr.transporta.CNPJ_CPF, QStringLiteral("11444777000161"));
    EXPECT_EQ(tr.transporta.xNome, QStringLiteral("TRANSPORTES RAPIDOS"));
    EXPECT_EQ(tr.transporta.IE, QStringLiteral("123456789"));
    EXPECT_EQ(tr.transporta.xEnder, QStringLiteral("AV BRASIL 10"));
    EXPECT_EQ(tr.transporta.xMun, QStringLiteral("CURITIBA"));
    EXPECT_EQ(tr.transporta.UF, QStringLiteral("PR"));
    ASSERT_EQ(tr.vol.Count(), 1);
    EXPECT_EQ(tr.vol[0].qVol, 2);
    EXPECT_EQ(tr.vol[0].esp, QStringLiteral("CAIXA"));
    EXPECT_EQ(tr.vol[0].marca, QStringLiteral("LAB SUL"));
    EXPECT_EQ(tr.vol[0].nVol, QStringLiteral("1/2"));
    EXPECT_EQ(tr.vol[0].pesoL, Fixed4(3.25));
    EXPECT_EQ(tr.vol[0].pesoB, Fixed4(3.8));
    ASSERT_EQ(tr.vol[0].lacres.Count(), 2);
    // The second seal is checked because lacres is a repeated group inside a repeated group; a
    // reader that stayed on the first one would return L-001 twice.
    EXPECT_EQ(tr.vol[0].lacres[1].nLacre, QStringLiteral("L-002"));

    EXPECT_EQ(n.cobr.fat.nFat, QStringLiteral("12345"));
    EXPECT_EQ(n.cobr.fat.vOrig, Fixed4(1033.34));
    EXPECT_EQ(n.cobr.fat.vDesc, Fixed4(5));
    EXPECT_EQ(n.cobr.fat.vLiq, Fixed4(1028.34));
    ASSERT_EQ(n.cobr.dup.Count(), 2);
    // Instalment numbers are text, so "001" keeps its zeros.
    EXPECT_EQ(n.cobr.dup[0].nDup, QStringLiteral("001"));
    EXPECT_EQ(n.cobr.dup[0].dVenc.date(), QDate(2024, 6, 19));
    EXPECT_EQ(n.cobr.dup[1].nDup, QStringLiteral("002"));
    EXPECT_EQ(n.cobr.dup[1].dVenc.date(), QDate(2024, 7, 19));
    EXPECT_EQ(n.cobr.dup[1].vDup, Fixed4(514.17));

    ASSERT_EQ(n.pag.Count(), 1);
    EXPECT_EQ(n.pag[0].indPag, TqvIndPag::ipPrazo);
    EXPECT_EQ(n.pag[0].tPag, TqvTPag::fpBoletoBancario);
    EXPECT_EQ(n.pag[0].vPag, Fixed4(1028.34));

    EXPECT_EQ(n.infAdic.infAdFisco, QStringLiteral("ICMS ST RETIDO CONFORME PROTOCOLO"));
    // The entity &amp; has to be decoded exactly once.
    EXPECT_EQ(n.infAdic.infCpl, QStringLiteral("PEDIDO PC-778 & ENTREGA EM 2 VOLUMES"));
    ASSERT_EQ(n.infAdic.obsCont.Count(), 1);
    // xCampo is an attribute of obsCont and xTexto is a child element, so the two take different
    // ways through the reader.
    EXPECT_EQ(n.infAdic.obsCont[0].xCampo, QStringLiteral("Vendedor"));
    EXPECT_EQ(n.infAdic.obsCont[0].xTexto, QStringLiteral("CARLOS"));

    // The protocol stands beside NFe under nfeProc, not inside it. The reader has to search the
    // whole text for it and not just the note.
    const TProcNFe& prot = n.procNFe;
    EXPECT_EQ(prot.tpAmb, TqvTipoAmbiente::taProducao);
    EXPECT_EQ(prot.verAplic, QStringLiteral("PR-v4_7_9"));
    EXPECT_EQ(prot.chNFe, QStringLiteral("41240598765432000110550020000123451987654321"));
    EXPECT_EQ(prot.dhRecbto, QDateTime(QDate(2024, 5, 20), QTime(10, 12, 1), kSaoPaulo));
    EXPECT_EQ(prot.nProt, QStringLiteral("141240000098765"));
    EXPECT_EQ(prot.digVal, QStringLiteral("abcdEFGHijklMNOPqrstUVWXyz0="));
    EXPECT_EQ(prot.cStat, 100);
    EXPECT_EQ(prot.xMotivo, QStringLiteral("Autorizado o uso da NF-e"));
}

// Each text carries decoy tags of the other layout, dated 2099, so a reader that picks the wrong
// date tag is caught at once. Attributes in single quotes and Ids much shorter than a full key are
// accepted as well.
TEST_F(TNFeRTest, ChoosesTagsByTheDocumentsVersion) {
    // 3.10: payments are the pag groups themselves; a referenced producer's
    // note keeps its model as a number; dest without indIEDest gets the
    // table's first member; the issuer's missing country is Brazil.
    TNFe v310;
    Read(QStringLiteral(
             "<NFe><infNFe versao='3.10' Id='NFe3514'><ide><dhEmi>2015-01-02T03:04:05-02:00</dhEmi>"
             "<dEmi>2099-01-01</dEmi><NFref><refNFP><cUF>35</cUF><AAMM>1412</AAMM><CPF>12345678909"
             "</CPF><IE>ISENTO</IE><mod>04</mod><serie>1</serie><nNF>7</nNF></refNFP></NFref></ide>"
             "<emit><enderEmit><xLgr>R</xLgr></enderEmit></emit><dest><xNome>D</xNome></dest>"
             "<retirada><xLgr>R</xLgr></retirada><total></total>"
             "<pag><tPag>01</tPag><vPag>1.00</vPag></pag><pag><tPag>03</tPag><vPag>2.00</vPag>"
             "<card><CNPJ>11222333000181</CNPJ><tBand>02</tBand></card></pag>"
             "<infNFeSupl><qrCode><![CDATA[http://x/?a=1&b=2]]></qrCode></infNFeSupl></infNFe></"
             "NFe>"),
         v310);
    EXPECT_EQ(v310.ide.dhEmi, QDateTime(QDate(2015, 1, 2), QTime(3, 4, 5), QTimeZone(-2 * 3600)));
    ASSERT_EQ(v310.ide.NFref.Count(), 1);
    // The text "04" passes through a number and comes back as "4", although the field is text.
    EXPECT_EQ(v310.ide.NFref[0].refNFP.mod, QStringLiteral("4"));
    EXPECT_EQ(v310.ide.NFref[0].refNFP.CNPJ_CPF, QStringLiteral("12345678909"));
    // The mod inside refNFP must not leak into the field of the same name in refECF, which stays
    // empty as that group is absent.
    EXPECT_EQ(v310.ide.NFref[0].refECF.mod, TqvModECF::ECFModRefVazio);
    EXPECT_EQ(v310.emit.enderEmit.cPais, 1058);
    EXPECT_EQ(v310.emit.enderEmit.xPais, QStringLiteral("BRASIL"));
    // The default country belongs to the issuer alone. The pickup address lacks it too, but keeps
    // 0.
    EXPECT_EQ(v310.retirada.cPais, 0);
    EXPECT_EQ(v310.dest.indIEDest, TqvIndIEDest::inContribuinte);
    ASSERT_EQ(v310.pag.Count(), 2);
    EXPECT_EQ(v310.pag[1].tPag, TqvTPag::fpCartaoCredito);
    // The card's CNPJ lies one level deeper in the text, in the card group, but is stored on the
    // payment itself.
    EXPECT_EQ(v310.pag[1].CNPJ, QStringLiteral("11222333000181"));
    EXPECT_EQ(v310.pag[1].vPag, Fixed4(2));
    // Inside CDATA the & is plain text and must not be treated as the start of an entity.
    EXPECT_EQ(v310.infNFeSupl.qrCode, QStringLiteral("http://x/?a=1&b=2"));

    // 2.00: dates from their own tags; the payments the caller had stay.
    TNFe v200;
    // Given before reading, so that the test can tell "left alone" from "cleared" and from "added
    // to".
    v200.pag.Add().vPag = 9;
    Read(QStringLiteral("<NFe><infNFe versao=\"2.00\" Id=\"NFe35\"><ide><dEmi>2010-05-06</dEmi>"
                        "<dhEmi>2099-01-01T00:00:00</dhEmi><hSaiEnt>07:08:09</hSaiEnt></ide>"
                        "<pag><tPag>01</tPag></pag></infNFe></NFe>"),
         v200);
    // Only a day is in the text, so the time is midnight, and without an offset the value is a
    // local time.
    EXPECT_EQ(v200.ide.dhEmi, QDateTime(QDate(2010, 5, 6), QTime(0, 0)));
    EXPECT_EQ(v200.ide.hSaiEnt.time(), QTime(7, 8, 9));
    ASSERT_EQ(v200.pag.Count(), 1);
    // Still the caller's 9: the pag group in the text neither replaced this entry nor added a
    // second one.
    EXPECT_EQ(v200.pag[0].vPag, Fixed4(9));
}
