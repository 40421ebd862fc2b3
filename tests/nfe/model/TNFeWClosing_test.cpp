/*
 * Checks the groups that TNFeW writes after the items, from the totals to the technical contact,
 * by exact text, child order and alerts. The fixture fills one sample note and binds a writer to
 * it; a test then changes fields of that note and calls Write, which produces the whole document
 * anew and cuts out one group. Changes pile up within a test, so the order of its steps matters:
 * later expectations build on values set earlier.
 */
#include "NFeSamples.h"

#include "nfe/model/TNFeW.h"

#include <gtest/gtest.h>

using namespace qv::nfe;
using namespace qv::nfe::samples;

namespace {

// Keeps note, writer and last result together, so that tests can change a field and write again in
// one line. Each test gets a new instance and starts from the plain sample.
class ClosingGroups : public ::testing::Test {
protected:
    void SetUp() override {
        UseStateTimeZones();
        // The writer already exists at this point but sees the sample, because it refers to m_nfe
        // and reads it when WriteXml runs.
        FillNFe(m_nfe);
    }
    // Keeps the verdict in m_ok for a later check and returns only the requested group. A group
    // that was not written comes back as an empty string, which is how the tests assert its
    // absence.
    QString Write(const QString& tag) {
        m_ok = m_writer.WriteXml();
        return Fragment(m_writer.Gerador.ArquivoFormatoXML, tag);
    }
    // The qualification is needed: inside the class the plain name would find this member and not
    // the helper.
    bool HasAlert(const QString& part) const { return samples::HasAlert(m_writer.Gerador, part); }
    TNFe m_nfe;
    // Declared after m_nfe, since members are initialised in this order and the writer is given
    // the note at construction.
    TNFeW m_writer{m_nfe};
    // Belongs to the last Write; a direct call of m_writer.WriteXml() leaves it unchanged.
    bool m_ok = false;
};

TEST_F(ClosingGroups, IcmsTotalsInOrderWithTheirZeroRules) {
    // Most totals are written even when zero. The three UFDest and UFRemet values and vTotTrib are
    // zero here and absent, so they depend on their value.
    EXPECT_EQ(ChildNames(Write(QStringLiteral("ICMSTot")), QStringLiteral("ICMSTot")),
              QStringList({"vBC", "vICMS", "vICMSDeson", "vFCP", "vBCST", "vST", "vFCPST",
                           "vFCPSTRet", "vProd", "vFrete", "vSeg", "vDesc", "vII", "vIPI",
                           "vIPIDevol", "vPIS", "vCOFINS", "vOutro", "vNF"}));
    m_nfe.total.ICMSTot.vFCPUFDest = 1;
    m_nfe.total.ICMSTot.vICMSUFDest = 2;
    m_nfe.total.ICMSTot.vICMSUFRemet = 3;
    m_nfe.total.ICMSTot.vTotTrib = 4;
    // Under 3.10 vFCP, vFCPST, vFCPSTRet and vIPIDevol disappear, while the four values set above
    // now show up in their places.
    m_nfe.infNFe.versao = 3.1;
    EXPECT_EQ(Write(QStringLiteral("ICMSTot")),
              QStringLiteral("<ICMSTot><vBC>500.00</vBC><vICMS>90.00</vICMS><vICMSDeson>0.00"
                             "</vICMSDeson><vFCPUFDest>1.00</vFCPUFDest><vICMSUFDest>2.00"
                             "</vICMSUFDest><vICMSUFRemet>3.00</vICMSUFRemet><vBCST>0.00</vBCST>"
                             "<vST>0.00</vST><vProd>500.00</vProd><vFrete>0.00</vFrete><vSeg>0.00"
                             "</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vPIS>8.25"
                             "</vPIS><vCOFINS>38.00</vCOFINS><vOutro>0.00</vOutro><vNF>500.00"
                             "</vNF><vTotTrib>4.00</vTotTrib></ICMSTot>"));
    // Under 3.00 vICMSDeson goes as well, and so do the UFDest values although they are still 1, 2
    // and 3: here the version outweighs the value.
    m_nfe.infNFe.versao = 3.0;
    EXPECT_EQ(ChildNames(Write(QStringLiteral("ICMSTot")), QStringLiteral("ICMSTot")).mid(0, 3),
              QStringList({"vBC", "vICMS", "vBCST"}));
}

TEST_F(ClosingGroups, ServiceTotalsAndRetentions) {
    TISSQNtot& iss = m_nfe.total.ISSQNtot;
    iss.vServ = 80;
    iss.dCompet = QDateTime(QDate(2024, 7, 1), QTime(0, 0));
    // This member stands for no regime and yields no tag, whereas the next one writes 1.
    iss.cRegTrib = TqvCRegTrib::rtNenhum;
    EXPECT_EQ(Write(QStringLiteral("ISSQNtot")),
              QStringLiteral("<ISSQNtot><vServ>80.00</vServ><dCompet>2024-07-01</dCompet>"
                             "</ISSQNtot>"));
    iss.cRegTrib = TqvCRegTrib::rtMicroempresaMunicipal;
    EXPECT_TRUE(Write(QStringLiteral("ISSQNtot"))
                    .endsWith(QLatin1String("<cRegTrib>1</cRegTrib></ISSQNtot>")));
    // With all retentions at zero the whole group is left out; a single value opens it, and the
    // remaining zeros stay unwritten.
    EXPECT_EQ(Write(QStringLiteral("retTrib")), QString());
    m_nfe.total.retTrib.vIRRF = 15;
    EXPECT_EQ(Write(QStringLiteral("retTrib")),
              QStringLiteral("<retTrib><vIRRF>15.00</vIRRF></retTrib>"));
}

TEST_F(ClosingGroups, TransportGroups) {
    EXPECT_EQ(Write(QStringLiteral("transp")),
              QStringLiteral("<transp><modFrete>1</modFrete><transporta><CNPJ>11444777000161</CNPJ>"
                             "<xNome>TRANSPORTES RAPIDOS</xNome><UF>SP</UF></transporta>"
                             "<vol><qVol>2</qVol><esp>CAIXA</esp><pesoL>1.500</pesoL>"
                             "<pesoB>1.750</pesoB></vol></transp>"));
    TTransp& t = m_nfe.transp;
    // Resets the carrier, so that the sample's CNPJ and name do not appear in the second
    // expectation.
    t.transporta = TTransporta();
    t.transporta.UF = QStringLiteral("RJ");
    // The blanks around the text are trimmed in the output.
    t.transporta.IE = QStringLiteral("  ISENTO ");
    t.veicTransp.placa = QStringLiteral("ABC1D23");
    t.veicTransp.UF = QStringLiteral("SP");
    t.reboque.Add().placa = QStringLiteral("XYZ9876");
    // No valid state: the writer raises an alert but still writes ZZ, so the text alone does not
    // reveal the problem.
    t.reboque[0].UF = QStringLiteral("ZZ");
    // Written as 5353, without the dot. The group appears although its four amounts are zero, and
    // those zeros are written too.
    t.retTransp.CFOP = QStringLiteral("5.353");
    t.retTransp.cMunFG = 3550308;
    t.vol[0].lacres.Add().nLacre = QStringLiteral("L1");
    EXPECT_EQ(
        Write(QStringLiteral("transp")),
        QStringLiteral("<transp><modFrete>1</modFrete><transporta><IE>ISENTO</IE><UF>RJ</UF>"
                       "</transporta><retTransp><vServ>0.00</vServ><vBCRet>0.00</vBCRet>"
                       "<pICMSRet>0.00</pICMSRet><vICMSRet>0.00</vICMSRet><CFOP>5353</CFOP>"
                       "<cMunFG>3550308</cMunFG></retTransp><veicTransp><placa>ABC1D23</placa>"
                       "<UF>SP</UF></veicTransp><reboque><placa>XYZ9876</placa><UF>ZZ</UF>"
                       "</reboque><vol><qVol>2</qVol><esp>CAIXA</esp><pesoL>1.500</pesoL>"
                       "<pesoB>1.750</pesoB><lacres><nLacre>L1</nLacre></lacres></vol>"
                       "</transp>"));
    EXPECT_TRUE(HasAlert(QStringLiteral("<transp><reboque> ID:X24/UF")));
}

TEST_F(ClosingGroups, BillingAndPayment) {
    EXPECT_EQ(Write(QStringLiteral("cobr")),
              QStringLiteral("<cobr><fat><nFat>4321</nFat><vOrig>500.00</vOrig><vDesc>0.00</vDesc>"
                             "<vLiq>500.00</vLiq></fat><dup><nDup>001</nDup><dVenc>2024-08-01"
                             "</dVenc><vDup>250.00</vDup></dup><dup><nDup>002</nDup><dVenc>"
                             "2024-09-01</dVenc><vDup>250.00</vDup></dup></cobr>"));
    EXPECT_EQ(Write(QStringLiteral("pag")),
              QStringLiteral("<pag><detPag><indPag>1</indPag><tPag>15</tPag><vPag>500.00</vPag>"
                             "</detPag></pag>"));

    // A bill with only its net value: the number is required and missing.
    m_nfe.cobr.fat = TFat();
    m_nfe.cobr.fat.vLiq = 10;
    // Cleared now so that the last cobr check further down finds neither bill nor instalments and
    // expects no group at all.
    m_nfe.cobr.dup.Clear();
    EXPECT_EQ(Write(QStringLiteral("fat")),
              QStringLiteral("<fat><nFat/><vOrig>0.00</vOrig><vDesc>0.00</vDesc><vLiq>10.00</vLiq>"
                             "</fat>"));
    // A required field that is empty leaves an empty tag in the text, an alert in the list and a
    // false result.
    EXPECT_FALSE(m_ok);
    EXPECT_TRUE(HasAlert(QStringLiteral("ID:Y03/nFat")));
    m_nfe.cobr.fat.vLiq = 0;
    EXPECT_EQ(Write(QStringLiteral("cobr")), QString());

    // Cards: the card group needs a CNPJ or an integration kind.
    m_nfe.pag.Clear();
    // This reference is used again after the second Add, so the test relies on the collection
    // keeping its items in place when it grows.
    TpagCollectionItem& card = m_nfe.pag.Add();
    card.tPag = TqvTPag::fpCartaoCredito;
    card.vPag = 300;
    TpagCollectionItem& cash = m_nfe.pag.Add();
    // The kind of payment is not set; its default is written as 01.
    cash.vPag = 200;
    m_nfe.pag.vTroco = 20;
    // The payment is by card, but that alone does not open the card group.
    EXPECT_FALSE(Write(QStringLiteral("pag")).contains(QLatin1String("<card>")));
    card.tpIntegra = TqvTpIntegra::tiPagNaoIntegrado;
    EXPECT_EQ(Write(QStringLiteral("pag")),
              QStringLiteral("<pag><detPag><tPag>03</tPag><vPag>300.00</vPag><card><tpIntegra>2"
                             "</tpIntegra></card></detPag><detPag><tPag>01</tPag><vPag>200.00"
                             "</vPag></detPag><vTroco>20.00</vTroco></pag>"));
    card.CNPJ = QStringLiteral("11222333000181");
    card.tBand = TqvTBand::bcElo;
    card.cAut = QStringLiteral("A1");
    EXPECT_TRUE(Write(QStringLiteral("card"))
                    .contains(QLatin1String("<CNPJ>11222333000181</CNPJ><tBand>06</tBand>"
                                            "<cAut>A1</cAut></card>")));

    // Below 4.00 (an NFC-e) every payment is its own pag group.
    m_nfe.ide.mod = 65;
    m_nfe.infNFe.versao = 3.1;
    // Called directly because the payments are now siblings under infNFe, and a fragment of one
    // pag would not show how many there are.
    m_writer.WriteXml();
    const QStringList children =
        ChildNames(m_writer.Gerador.ArquivoFormatoXML, QStringLiteral("infNFe"));
    EXPECT_EQ(children.count(QStringLiteral("pag")), 2);
    // The first pag is the card payment; its fields stand in it directly, with no detPag between.
    EXPECT_EQ(ChildNames(m_writer.Gerador.ArquivoFormatoXML, QStringLiteral("pag")),
              QStringList({"tPag", "vPag", "card"}));
}

TEST_F(ClosingGroups, AdditionalInformationEscapesItsAttributes) {
    TobsContCollectionItem& o = m_nfe.infAdic.obsCont.Add();
    o.xCampo = QStringLiteral("Cli \"VIP\" & <cia>");
    o.xTexto = QStringLiteral("sim");
    TobsFiscoCollectionItem& f = m_nfe.infAdic.obsFisco.Add();
    // Attribute values are trimmed like element text.
    f.xCampo = QStringLiteral("  PROCESSO  ");
    f.xTexto = QStringLiteral("123");
    m_nfe.infAdic.procRef.Add().nProc = QStringLiteral("P1");
    EXPECT_EQ(Write(QStringLiteral("infAdic")),
              QStringLiteral("<infAdic><infCpl>PEDIDO 77</infCpl><obsCont xCampo=\"Cli "
                             "&quot;VIP&quot; &amp; &lt;cia&gt;\"><xTexto>sim</xTexto></obsCont>"
                             "<obsFisco xCampo=\"PROCESSO\"><xTexto>123</xTexto></obsFisco>"
                             "<procRef><nProc>P1</nProc><indProc>0</indProc></procRef></infAdic>"));
    EXPECT_TRUE(m_ok) << m_writer.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    // Parses the output again to show that the escaped attribute is well formed and decodes to the
    // original, not merely that it looks as expected.
    QXmlStreamReader r(m_writer.Gerador.ArquivoFormatoXML);
    QString attribute;
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("obsCont"))
            attribute = r.attributes().value(QLatin1String("xCampo")).toString();
    }
    // The loop also ends on a parse error, so this check is what tells a complete reading from a
    // broken one.
    EXPECT_FALSE(r.hasError());
    EXPECT_EQ(attribute, o.xCampo);

    // Too long for this attribute; the alert must name the field and the reason.
    o.xCampo = QString(25, QLatin1Char('C'));
    Write(QStringLiteral("infAdic"));
    EXPECT_TRUE(HasAlert(QStringLiteral("ID:ZO5/xCampo(Identificação do campo) - Tamanho maior que "
                                        "o máximo permitido.")));
}

TEST_F(ClosingGroups, ExportPurchaseCaneAndTechnicalResponsible) {
    m_nfe.exporta.UFSaidaPais = QStringLiteral("SP");
    m_nfe.exporta.xLocExporta = QStringLiteral("SANTOS");
    // Set but expected nowhere: at this version UFSaidaPais is written and UFEmbarq is not.
    m_nfe.exporta.UFEmbarq = QStringLiteral("RJ");
    m_nfe.compra.xPed = QStringLiteral("PC-9");
    m_nfe.cana.safra = QStringLiteral("2024");
    TForDiaCollectionItem& day = m_nfe.cana.forDia.Add();
    day.dia = 3;
    day.qtde = 1.5;
    // The punctuation is dropped on writing, leaving the 14 digits.
    m_nfe.infRespTec.CNPJ = QStringLiteral("11.222.333/0001-81");
    m_nfe.infRespTec.xContato = QStringLiteral("SUPORTE");
    m_nfe.infRespTec.email = QStringLiteral("suporte@example.com");
    m_nfe.infRespTec.fone = QStringLiteral("1133334444");
    m_writer.IdCSRT = 1;
    m_writer.CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
    // The comma operator runs Write for its effect and then takes the complete text, so the groups
    // below are cut from one single writing.
    const QString xml = (Write(QString()), m_writer.Gerador.ArquivoFormatoXML);
    EXPECT_EQ(Fragment(xml, QStringLiteral("exporta")),
              QStringLiteral("<exporta><UFSaidaPais>SP</UFSaidaPais><xLocExporta>SANTOS"
                             "</xLocExporta></exporta>"));
    EXPECT_EQ(Fragment(xml, QStringLiteral("compra")),
              QStringLiteral("<compra><xPed>PC-9</xPed></compra>"));
    EXPECT_EQ(Fragment(xml, QStringLiteral("cana")),
              QStringLiteral("<cana><safra>2024</safra><forDia dia=\"3\"><qtde>1.5000000000</qtde>"
                             "</forDia><qTotMes>0.0000000000</qTotMes><qTotAnt>0.0000000000"
                             "</qTotAnt><qTotGer>0.0000000000</qTotGer><vFor>0.00</vFor><vTotDed>"
                             "0.00</vTotDed><vLiqFor>0.00</vLiqFor></cana>"));
    const QString resp = Fragment(xml, QStringLiteral("infRespTec"));
    EXPECT_TRUE(resp.startsWith(QLatin1String(
        "<infRespTec><CNPJ>11222333000181</CNPJ><xContato>SUPORTE</xContato><email>"
        "suporte@example.com</email><fone>1133334444</fone><idCSRT>01</idCSRT><hashCSRT>")));
    // The tags take 10 + 11 = 21 characters, which leaves 28 for the value. Its content is not
    // compared.
    EXPECT_EQ(Fragment(resp, QStringLiteral("hashCSRT")).size(), 28 + 21);
    // The code itself enters only the hash and must never appear in the document.
    EXPECT_FALSE(xml.contains(m_writer.CSRT));

    m_writer.CSRT.clear();
    // IdCSRT is still 1, but without the code neither idCSRT nor hashCSRT may be written; the
    // search text matches both names.
    EXPECT_FALSE(Write(QStringLiteral("infRespTec")).contains(QLatin1String("CSRT")));
}

} // namespace
