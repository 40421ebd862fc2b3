/*
 * Checks the XML that TNFeW writes for a TNFe, by comparing whole fragments, child element order
 * and alert lists. Each test fills a sample document, binds a writer to it and calls WriteXml,
 * then reads the text and the alerts from w.Gerador. The writer works on the caller's document:
 * later changes show up in the next WriteXml, and writing also stores values such as the key and
 * check digit back into it. A false result goes with alerts, yet the XML is still produced, so
 * several tests ignore the result and look only at the text. State time zones are set up before
 * any document is written.
 */
#include "NFeSamples.h"

#include "nfe/model/TNFeW.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace qv::nfe;
using namespace qv::nfe::samples;

namespace {

// ---- frame ------------------------------------------------------------------------------

class NFCeInZone : public ::testing::TestWithParam<const char*> {
protected:
    // Sets the process time zone to the test parameter. The C runtime keeps its own copy of the
    // zone, so tzset has to follow the change to TZ before any local time is computed.
    void SetUp() override {
        m_oldZone = qgetenv("TZ");
        qputenv("TZ", GetParam());
        tzset();
        UseStateTimeZones();
    }
    // Puts the zone back so later tests in the same process are not affected. qgetenv gives an
    // empty array for an unset variable, so an empty saved value is restored by removing TZ rather
    // than by setting it to an empty string.
    void TearDown() override {
        if (m_oldZone.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_oldZone);
        tzset();
    }
    // Value of TZ before SetUp changed it; TearDown depends on it.
    QByteArray m_oldZone;
};

// Runs once per zone with identical expectations, so the output must depend on the issuer's state
// and not on the zone of the machine.
TEST_P(NFCeInZone, BeginsWithTheKeyAndIdentification) {
    TNFe n;
    FillNFCe(n);
    TNFeW w(n);
    EXPECT_TRUE(w.WriteXml()) << w.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    const QString xml = w.Gerador.ArquivoFormatoXML;
    // The Id is "NFe" plus 44 digits: 35 state, 2403 year and month, 11222333000181 CNPJ, 65
    // model, 001 series, 000000001 number, 1 emission type, 12345678 numeric code and 8 check
    // digit.
    EXPECT_TRUE(xml.startsWith(
        QLatin1String("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" "
                      "Id=\"NFe35240311222333000181650010000000011123456788\"><ide><cUF>35</cUF>")))
        << xml.left(200).toStdString();
    // The -03:00 offset is expected in the UTC run as well, with the clock time unchanged.
    EXPECT_TRUE(xml.contains(QLatin1String("<dhEmi>2024-03-05T08:07:06-03:00</dhEmi>")));
    EXPECT_EQ(ChildNames(xml, QStringLiteral("infNFe")),
              QStringList({"ide", "emit", "det", "total", "transp", "pag"}));
    // The check digit and the Id are read from the document, not from the XML, which proves that
    // WriteXml stores them there.
    EXPECT_EQ(n.ide.cDV, 8);
    EXPECT_EQ(n.infNFe.Id, QStringLiteral("NFe35240311222333000181650010000000011123456788"));
}

INSTANTIATE_TEST_SUITE_P(Zones, NFCeInZone, ::testing::Values("America/Sao_Paulo", "UTC"));

TEST(TNFeWFrame, GeneratedNumericCodeStaysInTheDocument) {
    UseStateTimeZones();
    TNFe n;
    FillNFCe(n);
    // Zero makes the writer generate a code. Its value is not known in advance, so the checks
    // below only compare the document, the key and the XML with each other.
    n.ide.cNF = 0;
    TNFeW w(n);
    w.WriteXml();
    ASSERT_NE(n.ide.cNF, 0);
    const QString key = n.infNFe.Id.mid(3);
    // The code starts at offset 35 of the key, after 2+4+14+2+3+9+1 digits, and fills 8 places. A
    // shorter number is padded on the left, for example 1234 becomes 00001234.
    EXPECT_EQ(key.mid(35, 8), QString::number(n.ide.cNF).rightJustified(8, QLatin1Char('0')));
    EXPECT_EQ(n.ide.cDV, key.right(1).toInt());
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.contains(QStringLiteral("<cNF>") + key.mid(35, 8) +
                                                     QStringLiteral("</cNF>")));
}

TEST(TNFeWFrame, AuthorisedDocumentIsWrappedWithItsProtocol) {
    UseStateTimeZones();
    TNFe n;
    FillNFe(n);
    TNFeW w(n);
    // This first write has to come before the protocol is filled in, because it creates the Id
    // from which chNFe is taken below. Without protocol data the root element stays NFe.
    ASSERT_TRUE(w.WriteXml());
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.startsWith(QLatin1String("<NFe xmlns=")));

    // A reference into the document, so the assignments below reach the writer w without rebinding
    // it.
    TProcNFe& p = n.procNFe;
    p.tpAmb = TqvTipoAmbiente::taProducao;
    p.verAplic = QStringLiteral("SP_NFE_PL009");
    p.chNFe = n.infNFe.Id.mid(3);
    p.dhRecbto = QDateTime(QDate(2024, 7, 1), QTime(14, 31, 5));
    p.nProt = QStringLiteral("135240000000001");
    p.digVal = QStringLiteral("abc=");
    p.cStat = 100;
    // The ampersand is there to check escaping: it must come out as &amp; in xMotivo.
    p.xMotivo = QStringLiteral("Autorizado o uso da NF-e & ok");
    ASSERT_TRUE(w.WriteXml());
    const QString xml = w.Gerador.ArquivoFormatoXML;
    EXPECT_TRUE(xml.startsWith(QLatin1String(
        "<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe xmlns=")));
    EXPECT_TRUE(xml.endsWith(
        QStringLiteral("</NFe><protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb>"
                       "<verAplic>SP_NFE_PL009</verAplic><chNFe>") +
        p.chNFe +
        QStringLiteral("</chNFe><dhRecbto>2024-07-01T14:31:05-03:00</dhRecbto>"
                       "<nProt>135240000000001</nProt><digVal>abc=</digVal><cStat>100</cStat>"
                       "<xMotivo>Autorizado o uso da NF-e &amp; ok</xMotivo></infProt></protNFe>"
                       "</nfeProc>")))
        << xml.right(400).toStdString();

    // A nonzero cMsg adds both cMsg and xMsg. The text is left empty here and its element is
    // written all the same, whereas in the previous write the group ended right after xMotivo.
    p.cMsg = 7;
    ASSERT_TRUE(w.WriteXml());
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.contains(
        QLatin1String("</xMotivo><cMsg>7</cMsg><xMsg></xMsg></infProt>")));
}

TEST(TNFeWFrame, GroupsByModelAndVersion) {
    UseStateTimeZones();
    struct Case {
        int model;
        double version;
        QStringList children;
    };
    // All rows start from the same NFC-e sample and differ only in model and version. Model 55
    // gains dest even though none is filled in here, and pag is missing only for model 55 at 3.10.
    const Case cases[] = {
        {65, 4.0, {"ide", "emit", "det", "total", "transp", "pag", "infRespTec"}},
        {55, 4.0, {"ide", "emit", "dest", "det", "total", "transp", "pag", "infRespTec"}},
        {55, 3.1, {"ide", "emit", "dest", "det", "total", "transp"}},
        {65, 3.1, {"ide", "emit", "det", "total", "transp", "pag"}},
    };
    for (const Case& c : cases) {
        TNFe n;
        FillNFCe(n);
        n.ide.mod = c.model;
        n.infNFe.versao = c.version;
        // Both groups are filled for each row, so their absence at 3.10 comes from the version and
        // not from missing data.
        n.infIntermed.CNPJ = QStringLiteral("11222333000181");
        n.infRespTec.CNPJ = QStringLiteral("11222333000181");
        TNFeW w(n);
        w.WriteXml();
        QStringList expected = c.children;
        // infIntermed is left out of the table and inserted here, directly after pag. For model 65
        // at 4.00, pag is at index 5, so it lands at 6, before infRespTec. A 4.00 row must list
        // pag, or indexOf would give -1 and the insertion would go to the front.
        if (c.version >= 4.0)
            expected.insert(expected.indexOf(QStringLiteral("pag")) + 1,
                            QStringLiteral("infIntermed"));
        EXPECT_EQ(ChildNames(w.Gerador.ArquivoFormatoXML, QStringLiteral("infNFe")), expected)
            << c.model << " " << c.version;
    }
}

TEST(TNFeWFrame, QrCodeBlock) {
    UseStateTimeZones();
    TNFe n;
    FillNFCe(n);
    const QString url = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/"
                                       "NFCeConsultaPublica/Paginas/ConsultaQRCode.aspx");
    // The form with a single p parameter and pipe separators contains no ampersand, and it is
    // expected as plain element text without CDATA.
    n.infNFeSupl.qrCode =
        url + QStringLiteral("?p=35240311222333000181650010000000011123456788|2|2|1|"
                             "0A1B2C3D4E5F60718293A4B5C6D7E8F901234567");
    n.infNFeSupl.urlChave = QStringLiteral("www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    TNFeW w(n);
    EXPECT_TRUE(w.WriteXml()) << w.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.contains(
        QStringLiteral("</infNFe><infNFeSupl><qrCode>") + n.infNFeSupl.qrCode +
        QStringLiteral("</qrCode><urlChave>") + n.infNFeSupl.urlChave +
        QStringLiteral("</urlChave></infNFeSupl></NFe>")));

    // The query-string form goes into a CDATA section, whose end marker
    // inside the text cannot close it early; below 4.00 there is no urlChave.
    n.infNFeSupl.qrCode = url + QStringLiteral("?chNFe=1&nVersao=100&x=]]>") + QString(40, 'A');
    n.infNFe.versao = 3.1;
    w.WriteXml();
    // The text "]]>" is split over two sections: the first closes after "]]" and the next opens
    // with ">". That gives "]]]]><![CDATA[>" in the raw XML.
    const QString supl = Fragment(w.Gerador.ArquivoFormatoXML, QStringLiteral("infNFeSupl"));
    EXPECT_TRUE(supl.startsWith(QStringLiteral("<infNFeSupl><qrCode><![CDATA[") + url +
                                QStringLiteral("?chNFe=1&nVersao=100&x=]]]]><![CDATA[>")));
    EXPECT_FALSE(supl.contains(QLatin1String("urlChave")));
    // Reading the document back proves that the split sections join into the original text. atEnd
    // also turns true on a parse error, so the loop stops on broken XML and hasError has to be
    // checked afterwards.
    QXmlStreamReader r(w.Gerador.ArquivoFormatoXML);
    QString text;
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("qrCode"))
            text = r.readElementText();
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_EQ(text, n.infNFeSupl.qrCode);
}

TEST(TNFeWFrame, SignatureGroupByOption) {
    UseStateTimeZones();
    TNFe n;
    FillNFCe(n);
    TNFeW w(n);
    ASSERT_TRUE(w.WriteXml());
    EXPECT_FALSE(w.Gerador.ArquivoFormatoXML.contains(QLatin1String("<Signature")));

    // With taSempre the group appears although the document has no signature data yet. Its
    // Reference points to the infNFe Id with a leading #.
    w.Opcoes.GerarTagAssinatura = TqvTagAssinatura::taSempre;
    ASSERT_TRUE(w.WriteXml());
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.contains(
        QLatin1String("<Reference URI=\"#NFe35240311222333000181650010000000011123456788\">")));
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.endsWith(QLatin1String("</Signature></NFe>")));

    // A real certificate passes its field's limit in the signature's own
    // writer; that alert stays there and the document is still sound.
    w.Opcoes.GerarTagAssinatura = TqvTagAssinatura::taSomenteSeAssinada;
    // These values stay in the document for the rest of the test, so the last two options are
    // tried on a signed document and must leave out a signature that is present.
    n.Signature.DigestValue = QStringLiteral("ZGln");
    n.Signature.SignatureValue = QStringLiteral("c2ln");
    n.Signature.X509Certificate = QString(1500, QLatin1Char('M'));
    EXPECT_TRUE(w.WriteXml());
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.contains(n.Signature.X509Certificate));
    // The signature has a Gerador of its own. Its alert is found there, while WriteXml of the
    // outer writer still returned true.
    EXPECT_FALSE(n.Signature.Gerador.ListaDeAlertas.isEmpty());

    w.Opcoes.GerarTagAssinatura = TqvTagAssinatura::taSomenteParaNaoAssinada;
    w.WriteXml();
    EXPECT_FALSE(w.Gerador.ArquivoFormatoXML.contains(QLatin1String("<Signature")));
    w.Opcoes.GerarTagAssinatura = TqvTagAssinatura::taNunca;
    w.WriteXml();
    EXPECT_FALSE(w.Gerador.ArquivoFormatoXML.contains(QLatin1String("<Signature")));
}

// ---- repeat limits -------------------------------------------------------------------------

struct LimitCase {
    const char* name;
    // The smallest count that exceeds the limit; the test also runs with one less, which must be
    // accepted.
    int count;
    // Brings the document up to the given number of occurrences, including those the sample
    // already has. A plain function pointer is enough because the lambdas capture nothing.
    void (*fill)(TNFe&, int);
    // Part of the expected alert text, in UTF-8.
    const char* alert;
};

TEST(TNFeWLimits, AlertsOverTheLayoutLimitsAndStillWritesEveryOccurrence) {
    UseStateTimeZones();
    // Each count is the limit plus one, for example 991 for 990 items. The item loop starts at 2
    // because the sample already has item 1, so a count of 991 adds 990 items.
    const LimitCase cases[] = {
        {"items", 991,
         [](TNFe& n, int count) {
             for (int i = 2; i <= count; ++i)
                 AddItem(n, i, 1);
         },
         "ID:H02/nItem(Número do item) - Número de ocorrências maior que o máximo permitido - "
         "Máximo 990."},
        {"cane days", 32,
         [](TNFe& n, int count) {
             for (int i = 1; i <= count; ++i)
                 n.cana.forDia.Add().dia = i;
         },
         "ID:ZC04/forDia"},
        {"trailers", 6,
         [](TNFe& n, int count) {
             for (int i = 0; i < count; ++i)
                 n.transp.reboque.Add().placa = QStringLiteral("ABC1234");
         },
         "ID:X22/reboque"},
        {"medicines", 2,
         [](TNFe& n, int count) {
             for (int i = 0; i < count; ++i)
                 n.det[0].prod.med.Add().cProdANVISA = QStringLiteral("1234567890123");
         },
         "- Máximo 1."},
        {"observations", 11,
         [](TNFe& n, int count) {
             for (int i = 0; i < count; ++i)
                 n.infAdic.obsCont.Add().xCampo = QStringLiteral("campo");
         },
         "ID:Z04/obsCont"},
        {"instalments", 121,
         [](TNFe& n, int count) {
             for (int i = 0; i < count; ++i)
                 n.cobr.dup.Add().vDup = 1;
         },
         "ID:Y07/dup"},
        {"payments", 101,
         [](TNFe& n, int count) {
             // Starts at 1 because the sample already holds one payment: a count of 101 adds 100.
             for (int i = 1; i < count; ++i)
                 n.pag.Add().vPag = 1;
         },
         "ID:YA01/pag"},
    };
    for (const LimitCase& c : cases) {
        TNFe n;
        FillNFCe(n);
        c.fill(n, c.count);
        TNFeW w(n);
        EXPECT_FALSE(w.WriteXml()) << c.name;
        EXPECT_TRUE(HasAlert(w.Gerador, QString::fromUtf8(c.alert)))
            << c.name << "\n"
            << w.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
        // One below the limit gives no limit alert.
        TNFe below;
        // A fresh document is needed, since fill adds to what is there and would otherwise build
        // on the occurrences of the first run.
        FillNFCe(below);
        c.fill(below, c.count - 1);
        TNFeW wb(below);
        wb.WriteXml();
        // Only the wording of the limit alert is ruled out, and the result of WriteXml is ignored,
        // because the sparsely filled occurrences may raise alerts about their own fields.
        EXPECT_FALSE(HasAlert(wb.Gerador, QStringLiteral("Número de ocorrências"))) << c.name;
    }

    TNFe many;
    FillNFCe(many);
    for (int i = 2; i <= 991; ++i)
        AddItem(many, i, 1);
    TNFeW w(many);
    w.WriteXml();
    // Nothing is cut off at the limit: all 991 items are written, and the excess gives one alert
    // for the whole group, not one per extra item.
    EXPECT_EQ(w.Gerador.ArquivoFormatoXML.count(QLatin1String("<det nItem=")), 991);
    EXPECT_EQ(w.Gerador.ListaDeAlertas.size(), 1);
}

// ---- identification and parties -------------------------------------------------------------

TEST(TNFeWParties, HomologationTextsOfRecipientAndFirstItem) {
    UseStateTimeZones();
    TNFe n;
    FillNFCe(n);
    n.dest.CNPJ_CPF = QStringLiteral("12345678909");
    n.dest.xNome = QStringLiteral("JOAO");
    AddItem(n, 2, 10);
    TNFeW w(n);
    w.WriteXml();
    const QString xml = w.Gerador.ArquivoFormatoXML;
    // The recipient's name gives way to the fixed homologation text, while the CPF is written as
    // given.
    EXPECT_EQ(Fragment(xml, QStringLiteral("dest")),
              QStringLiteral("<dest><CPF>12345678909</CPF><xNome>NF-E EMITIDA EM AMBIENTE DE "
                             "HOMOLOGACAO - SEM VALOR FISCAL</xNome><indIEDest>1</indIEDest>"
                             "</dest>"));
    EXPECT_TRUE(xml.contains(QLatin1String(
        "<det nItem=\"1\"><prod><cProd>1001</cProd><cEAN>SEM GTIN</cEAN><xProd>NOTA FISCAL "
        "EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xProd>")));
    // Only the first item gets the fixed description; the second keeps its own.
    EXPECT_TRUE(xml.contains(QLatin1String("<xProd>ARMACAO 2</xProd>")));

    // In production both keep their own texts; an NF-e item 1 never changes.
    n.ide.tpAmb = TqvTipoAmbiente::taProducao;
    // JOAO and ARMACAO 1 return without being set again, which shows that the homologation texts
    // went into the XML only and did not overwrite the document.
    w.WriteXml();
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.contains(QLatin1String("<xNome>JOAO</xNome>")));
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.contains(QLatin1String("<xProd>ARMACAO 1</xProd>")));
}

TEST(TNFeWParties, IdentificationByVersion) {
    UseStateTimeZones();
    TNFe n;
    FillNFe(n);
    // Optional fields are filled so that their positions show up in the order check below.
    n.ide.indIntermed = TqvIndIntermed::iiSemIntermediador;
    n.ide.hSaiEnt = QDateTime(QDate(2024, 7, 1), QTime(15, 0, 0));
    n.ide.NFref.Add().refNFe = QStringLiteral("35240311222333000181650010000000011123456788");
    TNFeW w(n);
    EXPECT_TRUE(w.WriteXml()) << w.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ChildNames(w.Gerador.ArquivoFormatoXML, QStringLiteral("ide")),
              QStringList({"cUF",         "cNF",      "natOp",   "mod",    "serie",    "nNF",
                           "dhEmi",       "dhSaiEnt", "tpNF",    "idDest", "cMunFG",   "tpImp",
                           "tpEmis",      "cDV",      "tpAmb",   "finNFe", "indFinal", "indPres",
                           "indIntermed", "procEmi",  "verProc", "NFref"}));

    // Version 2.00 splits date and time into dEmi, dSaiEnt and hSaiEnt, adds indPag, drops idDest
    // and the indFinal, indPres and indIntermed fields, and moves NFref from the end to just after
    // cMunFG.
    n.infNFe.versao = 2.0;
    w.WriteXml();
    EXPECT_EQ(ChildNames(w.Gerador.ArquivoFormatoXML, QStringLiteral("ide")),
              QStringList({"cUF",    "cNF",     "natOp",   "indPag", "mod",     "serie",  "nNF",
                           "dEmi",   "dSaiEnt", "hSaiEnt", "tpNF",   "cMunFG",  "NFref",  "tpImp",
                           "tpEmis", "cDV",     "tpAmb",   "finNFe", "procEmi", "verProc"}));
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.contains(
        QLatin1String("<dEmi>2024-07-01</dEmi><dSaiEnt>2024-07-01</dSaiEnt>"
                      "<hSaiEnt>15:00:00</hSaiEnt>")));
    // Below 3.10 the recipient's registration indicator is reset in the document.
    EXPECT_EQ(n.dest.indIEDest, TqvIndIEDest::inContribuinte);

    // Contingency without a reason still writes the reason, empty, with an alert.
    n.infNFe.versao = 4.0;
    // The date alone switches on the contingency fields; xJust is deliberately left unset.
    n.ide.dhCont = QDateTime(QDate(2024, 7, 1), QTime(10, 0, 0));
    EXPECT_FALSE(w.WriteXml());
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.contains(
        QLatin1String("<dhCont>2024-07-01T10:00:00-03:00</dhCont><xJust/>")));
    EXPECT_TRUE(HasAlert(w.Gerador, QStringLiteral("ID:B29/xJust")));
}

TEST(TNFeWParties, RecipientCases) {
    UseStateTimeZones();
    struct Case {
        const char* name;
        void (*change)(TNFe&);
        // When null, the case is checked by a narrower rule chosen from its indIEDest.
        const char* expected; // the whole dest group
    };
    const Case cases[] = {
        {"foreign recipient",
         [](TNFe& n) {
             // An empty CNPJ_CPF together with a foreign country code leads to idEstrangeiro. The
             // case sets no municipality or state itself, but expects 9999999, EXTERIOR and EX.
             n.dest.CNPJ_CPF.clear();
             n.dest.enderDest.cPais = 1600;
             n.dest.enderDest.xPais = QStringLiteral("CHINA");
             n.dest.email.clear();
         },
         "<dest><idEstrangeiro/><xNome>MARIA DA SILVA</xNome><enderDest><xLgr>AV PAULISTA</xLgr>"
         "<nro>1500</nro><xCpl>AP 12</xCpl><xBairro>BELA VISTA</xBairro><cMun>9999999</cMun>"
         "<xMun>EXTERIOR</xMun><UF>EX</UF><CEP>01310200</CEP><cPais>1600</cPais>"
         "<xPais>CHINA</xPais></enderDest><indIEDest>9</indIEDest></dest>"},
        {"exempt contributor writes no IE",
         [](TNFe& n) {
             n.dest.indIEDest = TqvIndIEDest::inIsento;
             // A registration is filled in on purpose, so that the missing IE element can only
             // come from the exempt indicator.
             n.dest.IE = QStringLiteral("123");
             n.dest.enderDest = TenderDest();
             n.dest.enderDest.xLgr = QStringLiteral("R");
             n.dest.email.clear();
         },
         nullptr},
        {"contributor IE as its digits",
         [](TNFe& n) {
             n.dest.CNPJ_CPF = QStringLiteral("11222333000181");
             n.dest.indIEDest = TqvIndIEDest::inContribuinte;
             n.dest.IE = QStringLiteral("110.042.490.114");
             n.dest.email.clear();
         },
         nullptr},
    };
    for (const Case& c : cases) {
        TNFe n;
        FillNFe(n);
        c.change(n);
        TNFeW w(n);
        w.WriteXml();
        const QString dest = Fragment(w.Gerador.ArquivoFormatoXML, QStringLiteral("dest"));
        if (c.expected)
            EXPECT_EQ(dest.toStdString(), std::string(c.expected)) << c.name;
        else if (n.dest.indIEDest == TqvIndIEDest::inIsento)
            EXPECT_FALSE(dest.contains(QLatin1String("<IE>"))) << c.name;
        else
            EXPECT_TRUE(dest.endsWith(QLatin1String("<indIEDest>1</indIEDest>"
                                                    "<IE>110042490114</IE></dest>")))
                << dest.toStdString();
    }

    // An NFC-e recipient with a CPF and no street has no address; an NF-e
    // recipient always has one.
    TNFe nfce;
    FillNFCe(nfce);
    nfce.dest.CNPJ_CPF = QStringLiteral("12345678909");
    TNFeW w(nfce);
    w.WriteXml();
    EXPECT_FALSE(w.Gerador.ArquivoFormatoXML.contains(QLatin1String("<enderDest>")));
    // Only the model changes, on the same document and writer. The address is now written although
    // the street is empty, which gives the empty xLgr element, an alert and a false result.
    nfce.ide.mod = 55;
    EXPECT_FALSE(w.WriteXml());
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.contains(QLatin1String("<enderDest><xLgr/>")));
    EXPECT_TRUE(
        HasAlert(w.Gerador, QStringLiteral("ID:E06/xLgr(Logradouro) - Nenhum valor informado.")));
}

TEST(TNFeWParties, IssuerRegistrationAndPlaces) {
    UseStateTimeZones();
    TNFe n;
    FillNFe(n);
    // The word ISENTO must pass unchanged instead of being reduced to digits. The delivery place
    // below has it with spaces around it, which have to be trimmed.
    n.emit.IE = QStringLiteral("ISENTO");
    n.entrega.CNPJ_CPF = QStringLiteral("11222333000181");
    n.entrega.xLgr = QStringLiteral("RUA DA ENTREGA");
    n.entrega.nro = QStringLiteral("5");
    n.entrega.xBairro = QStringLiteral("BRAS");
    // This code fails the municipality check. It is written anyway, and the alert names the group
    // it belongs to.
    n.entrega.cMun = 1234567;
    n.entrega.xMun = QStringLiteral("SAO PAULO");
    n.entrega.UF = QStringLiteral("SP");
    n.entrega.IE = QStringLiteral(" ISENTO ");
    TNFeW w(n);
    EXPECT_FALSE(w.WriteXml());
    const QString xml = w.Gerador.ArquivoFormatoXML;
    EXPECT_TRUE(xml.contains(QLatin1String("</enderEmit><IE>ISENTO</IE><CRT>3</CRT></emit>")));
    EXPECT_EQ(Fragment(xml, QStringLiteral("entrega")),
              QStringLiteral("<entrega><CNPJ>11222333000181</CNPJ><xLgr>RUA DA ENTREGA</xLgr>"
                             "<nro>5</nro><xBairro>BRAS</xBairro><cMun>1234567</cMun>"
                             "<xMun>SAO PAULO</xMun><UF>SP</UF><IE>ISENTO</IE></entrega>"));
    // Comparing the whole list proves that the municipality is the only complaint, so neither
    // ISENTO value raises one.
    EXPECT_EQ(w.Gerador.ListaDeAlertas,
              QStringList({"TAG:<entrega> ID:G07/cMun(Código do município) - Conteúdo inválido."}));
    // Skips ide and emit, then takes three names, to show that entrega comes between the recipient
    // and the first item.
    EXPECT_EQ(ChildNames(xml, QStringLiteral("infNFe")).mid(2, 3),
              QStringList({"dest", "entrega", "det"}));
}

} // namespace
