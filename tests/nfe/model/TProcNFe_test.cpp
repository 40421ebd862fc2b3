/*
 * Drives TProcNFe, which joins an invoice and its authorization protocol into one nfeProc text.
 * The fixture writes the invoice to a temporary directory and sets the layout version; a test then
 * supplies the protocol as fields, a receipt file, a status answer or ready text, and calls
 * BuildXml. The outcome is read from the return value, ProtocolXml, the generator's text and its
 * alert list. The time-zone configuration is shared by the whole program, so it is set before each
 * fixture test and reset to a default one afterwards.
 */
#include "nfe/model/TProcNFe.h"
#include "nfe/model/TimeZone.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace qv::nfe;

namespace {

const QString kKey = QStringLiteral("35240311222333000181550010000000011123456785");
// Equal to kKey in its first 33 digits; it differs in the invoice number, 2 instead of 1, and in
// the last digit. Pairing therefore has to compare the whole key.
const QString kOtherKey = QStringLiteral("35240311222333000181550010000000021123456780");
const QString kNote =
    QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe") +
    kKey + QStringLiteral("\"><ide><cUF>35</cUF></ide></infNFe></NFe>");
// An XML declaration may stand only at the start of a document, so the invoice goes into nfeProc
// without its own. The expected texts use this shortened form.
const QString kNoteElement = kNote.mid(kNote.indexOf(QLatin1String("<NFe")));

// Its infProt has no Id attribute, while the one BuildXml makes from fields has one. A result that
// contains this exact text was therefore copied from the input and not rebuilt.
QString ProtNFe(const QString& key, const QString& nProt) {
    return QStringLiteral("<protNFe "
                          "versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009</"
                          "verAplic><chNFe>") +
           key + QStringLiteral("</chNFe><dhRecbto>2024-03-15T10:00:00-03:00</dhRecbto><nProt>") +
           nProt + QStringLiteral("</nProt><cStat>100</cStat></infProt></protNFe>");
}

// The reader meets an error only when it gets to it, so the text is read through to the end. atEnd
// also turns true after an error, which ends the loop on malformed input.
bool WellFormed(const QString& xml) {
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

class TProcNFeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Takes the offset from the state instead of the machine's zone, so the expected -03:00
        // holds wherever the tests run.
        TTimeZoneConf conf;
        conf.SetModoDeteccao(tzPCN);
        GetTimeZoneConf().Assign(conf);
        proc.NfeFilePath = Write(QStringLiteral("nfe.xml"), kNote);
        proc.versao = QStringLiteral("4.00");
    }
    void TearDown() override { GetTimeZoneConf().Assign(TTimeZoneConf()); }

    // Opening for writing truncates, so a second call with the same name replaces the content; the
    // loop over pairing cases relies on this. The local QFile flushes and closes on return, before
    // BuildXml reads the path.
    QString Write(const QString& name, const QString& text) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        return file.fileName();
    }

    // Removed with its files when the fixture is destroyed, so each test starts with an empty
    // directory.
    QTemporaryDir dir;
    TProcNFe proc;
};

TEST_F(TProcNFeTest, BuildsTheProtocolFromTheFields) {
    proc.tpAmb = TqvTipoAmbiente::taHomologacao;
    proc.verAplic = QStringLiteral("SP_NFE_PL009");
    proc.dhRecbto = QDateTime(QDate(2024, 3, 15), QTime(10, 0, 5));
    proc.nProt = QStringLiteral("135240000000001");
    proc.digVal = QStringLiteral("dg=");
    proc.cStat = 100;
    proc.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
    ASSERT_TRUE(proc.BuildXml())
        << proc.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    // The Id is the protocol number with ID in front. The key was not set on the object, yet chNFe
    // is filled, and cMsg and xMsg are written even though they were left alone.
    EXPECT_EQ(
        proc.Gerador.ArquivoFormatoXML.toStdString(),
        (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                        "<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">") +
         kNoteElement +
         QStringLiteral(
             "<protNFe versao=\"4.00\"><infProt Id=\"ID135240000000001\"><tpAmb>2</tpAmb>"
             "<verAplic>SP_NFE_PL009</verAplic><chNFe>") +
         kKey +
         QStringLiteral(
             "</chNFe><dhRecbto>2024-03-15T10:00:05-03:00</dhRecbto><nProt>135240000000001</nProt>"
             "<digVal>dg=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
             "<cMsg>0</cMsg><xMsg></xMsg></infProt></protNFe></nfeProc>"))
            .toStdString());
    // BuildXml also stores the key in the object, taken from the invoice's Id without the NFe
    // prefix.
    EXPECT_EQ(proc.chNFe, kKey);
}

TEST_F(TProcNFeTest, OffsetOnlyFromLayout310AndIdNotPrefixedTwice) {
    // Under 2.00 the receipt time is written without an offset, where the 4.00 test above gets
    // -03:00. A number that already begins with ID is used as it stands, giving ID135 and not
    // IDID135.
    proc.versao = QStringLiteral("2.00");
    proc.nProt = QStringLiteral("ID135");
    proc.dhRecbto = QDateTime(QDate(2024, 3, 15), QTime(10, 0, 5));
    ASSERT_TRUE(proc.BuildXml());
    EXPECT_TRUE(proc.Gerador.ArquivoFormatoXML.contains(
        QLatin1String("<dhRecbto>2024-03-15T10:00:05</dhRecbto>")));
    EXPECT_TRUE(proc.Gerador.ArquivoFormatoXML.contains(QLatin1String("<infProt Id=\"ID135\">")));
}

TEST_F(TProcNFeTest, AuthorityTextsAreEscaped) {
    proc.nProt = QStringLiteral("1");
    proc.xMotivo = QStringLiteral("Rejeicao: a & b < c");
    proc.xMsg = QStringLiteral("x<y>");
    ASSERT_TRUE(proc.BuildXml());
    EXPECT_TRUE(proc.Gerador.ArquivoFormatoXML.contains(
        QLatin1String("<xMotivo>Rejeicao: a &amp; b &lt; c</xMotivo>")));
    // Covers xMsg as well: a raw x<y> would open a y element that the closing xMsg tag does not
    // match.
    EXPECT_TRUE(WellFormed(proc.Gerador.ArquivoFormatoXML));
}

TEST_F(TProcNFeTest, ReceiptTakesOnlyTheProtocolOfThisNote) {
    // The other note's protocol comes first, so simply taking the first protNFe would give 111
    // instead of 222.
    proc.ReceiptFilePath =
        Write(QStringLiteral("ret.xml"),
              QStringLiteral("<retConsReciNFe>") + ProtNFe(kOtherKey, QStringLiteral("111")) +
                  ProtNFe(kKey, QStringLiteral("222")) + QStringLiteral("</retConsReciNFe>"));
    ASSERT_TRUE(proc.BuildXml())
        << proc.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(proc.ProtocolXml.contains(QLatin1String("<nProt>222</nProt>")));
    EXPECT_TRUE(proc.Gerador.ArquivoFormatoXML.endsWith(ProtNFe(kKey, QStringLiteral("222")) +
                                                        QStringLiteral("</nfeProc>")));
}

TEST_F(TProcNFeTest, GivenProtocolNumberNeverPairsWithAnotherNote) {
    // The number agrees with the only protocol in the receipt, but that protocol carries another
    // note's key, so the number alone must not pair them.
    proc.nProt = QStringLiteral("111");
    proc.ReceiptFilePath =
        Write(QStringLiteral("ret.xml"), QStringLiteral("<retConsReciNFe>") +
                                             ProtNFe(kOtherKey, QStringLiteral("111")) +
                                             QStringLiteral("</retConsReciNFe>"));
    // A refused pairing leaves no partial result: ProtocolXml and the generated text both stay
    // empty, and the reason is the first alert.
    EXPECT_FALSE(proc.BuildXml());
    EXPECT_TRUE(proc.ProtocolXml.isEmpty());
    ASSERT_FALSE(proc.Gerador.ListaDeAlertas.isEmpty());
    EXPECT_TRUE(proc.Gerador.ListaDeAlertas[0].contains(QLatin1String("Numero do protocolo")));
    EXPECT_TRUE(proc.Gerador.ArquivoFormatoXML.isEmpty());
}

TEST_F(TProcNFeTest, AnswerProtocolPairsOnlyByKeyAndGivenNumber) {
    const QString status =
        QStringLiteral("<retConsSitNFe><cStat>100</cStat><chNFe>%1</chNFe>"
                       "<protNFe><infProt><nProt>%2</nProt></infProt></protNFe></retConsSitNFe>");
    // Every answer carries protocol number 222. A given 111 fails although the key is right, ID222
    // pairs because the ID prefix is ignored, and with no given number the key alone decides. The
    // paired flag is also the expected return value of BuildXml.
    struct Case {
        const char* name;
        bool receipt;
        QString key;
        QString givenNumber;
        bool paired;
    } cases[] = {
        {"receipt: other number for this note", true, kKey, QStringLiteral("111"), false},
        {"receipt: number held as its Id", true, kKey, QStringLiteral("ID222"), true},
        {"status: another note", false, kOtherKey, QString(), false},
        {"status: other number for this note", false, kKey, QStringLiteral("111"), false},
        {"status: number held as its Id", false, kKey, QStringLiteral("ID222"), true},
    };
    for (const Case& c : cases) {
        // A fresh object per case, because BuildXml leaves its protocol in ProtocolXml and a
        // filled ProtocolXml is taken as given text on the next call.
        TProcNFe build;
        build.NfeFilePath = proc.NfeFilePath;
        build.versao = QStringLiteral("4.00");
        build.nProt = c.givenNumber;
        if (c.receipt)
            build.ReceiptFilePath =
                Write(QStringLiteral("ret.xml"), QStringLiteral("<retConsReciNFe>") +
                                                     ProtNFe(c.key, QStringLiteral("222")) +
                                                     QStringLiteral("</retConsReciNFe>"));
        else
            build.StatusFilePath =
                Write(QStringLiteral("sit.xml"), status.arg(c.key, QStringLiteral("222")));
        EXPECT_EQ(build.BuildXml(), c.paired) << c.name;
        EXPECT_EQ(build.ProtocolXml.contains(QLatin1String("<nProt>222</nProt>")), c.paired)
            << c.name;
    }
}

TEST_F(TProcNFeTest, ReceiptWithoutProtocolsIsAFailure) {
    // The file is readable but holds no protNFe; BuildXml must fail here and not make a protocol
    // out of the object's own fields.
    proc.ReceiptFilePath =
        Write(QStringLiteral("ret.xml"),
              QStringLiteral("<retConsReciNFe><cStat>105</cStat></retConsReciNFe>"));
    EXPECT_FALSE(proc.BuildXml());
}

TEST_F(TProcNFeTest, StatusAnswerOfLayout400FallsBackToInfProt) {
    // With no infCanc in the answer, date and number come from the infProt inside protNFe, while
    // tpAmb is found only in the outer element. The protocol is rebuilt, so it gains the Id ID135,
    // and the date keeps the offset it arrived with.
    proc.StatusFilePath = Write(
        QStringLiteral("sit.xml"),
        QStringLiteral("<retConsSitNFe "
                       "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>101</cStat>"
                       "<xMotivo>Cancelamento de NF-e homologado</xMotivo><chNFe>") +
            kKey +
            QStringLiteral(
                "</chNFe><protNFe "
                "versao=\"4.00\"><infProt><dhRecbto>2024-03-15T10:00:00-03:00</dhRecbto>"
                "<nProt>135</nProt></infProt></protNFe><procEventoNFe/></retConsSitNFe>"));
    ASSERT_TRUE(proc.BuildXml())
        << proc.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(proc.ProtocolXml.startsWith(
        QLatin1String("<protNFe versao=\"4.00\"><infProt Id=\"ID135\"><tpAmb>2</tpAmb>")));
    EXPECT_TRUE(proc.ProtocolXml.contains(
        QLatin1String("<dhRecbto>2024-03-15T10:00:00-03:00</dhRecbto><nProt>135</nProt>")));
}

TEST_F(TProcNFeTest, StatusAnswerWithInfCancUsesIt) {
    // Both groups hold a number: infProt comes first with 1, but infCanc with 2 wins and also sets
    // the Id. Its date has no offset and none is added, although versao is 4.00.
    proc.StatusFilePath =
        Write(QStringLiteral("sit.xml"),
              QStringLiteral("<retConsSitNFe><cStat>101</cStat><chNFe>") + kKey +
                  QStringLiteral("</chNFe><infProt><nProt>1</nProt></infProt>"
                                 "<infCanc><dhRecbto>2024-03-16T09:00:00</dhRecbto><nProt>2</"
                                 "nProt></infCanc></retConsSitNFe>"));
    ASSERT_TRUE(proc.BuildXml());
    EXPECT_TRUE(proc.ProtocolXml.contains(QLatin1String("<infProt Id=\"ID2\">")));
    EXPECT_TRUE(proc.ProtocolXml.contains(
        QLatin1String("<dhRecbto>2024-03-16T09:00:00</dhRecbto><nProt>2</nProt>")));
}

TEST_F(TProcNFeTest, StatusAnswerWithoutProtocolIsAFailure) {
    proc.StatusFilePath =
        Write(QStringLiteral("sit.xml"),
              QStringLiteral("<retConsSitNFe><cStat>217</cStat></retConsSitNFe>"));
    EXPECT_FALSE(proc.BuildXml());
    EXPECT_TRUE(proc.ProtocolXml.isEmpty());
}

TEST_F(TProcNFeTest, MissingFilesBecomeAlerts) {
    proc.NfeFilePath = dir.filePath(QStringLiteral("none.xml"));
    proc.StatusFilePath = dir.filePath(QStringLiteral("none2.xml"));
    // One call reports everything missing: the absent invoice gives one alert for the file and one
    // for the key, and the status file is still checked after that.
    EXPECT_FALSE(proc.BuildXml());
    const QString alerts = proc.Gerador.ListaDeAlertas.join(QLatin1Char('\n'));
    EXPECT_TRUE(alerts.contains(QStringLiteral("ID:XR04/NFE(NFE) - Arquivo não encontrado.")));
    EXPECT_TRUE(alerts.contains(
        QStringLiteral("ID:XR01/ID/NFE(Numero da chave da NFe) - Nenhum valor informado.")));
    EXPECT_TRUE(alerts.contains(QStringLiteral("ID:XR06/SITUAÇÃO() - Arquivo não encontrado.")));
}

TEST_F(TProcNFeTest, GivenTextsAreWrappedWithoutReadingFiles) {
    // The path leads nowhere on purpose: if BuildXml tried it in spite of the given NfeXml, the
    // call would fail. The declaration inside the given text is dropped.
    proc.NfeFilePath = dir.filePath(QStringLiteral("none.xml"));
    proc.NfeXml = kNote;
    proc.ProtocolXml = ProtNFe(kKey, QStringLiteral("9"));
    ASSERT_TRUE(proc.BuildXml());
    EXPECT_EQ(
        proc.Gerador.ArquivoFormatoXML,
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">") +
            kNoteElement + ProtNFe(kKey, QStringLiteral("9")) + QStringLiteral("</nfeProc>"));

    // Invoice text without a protocol text or any file to take one from is not enough.
    TProcNFe half;
    half.NfeXml = kNote;
    EXPECT_FALSE(half.BuildXml());
}

TEST(CopyTagElementTest, CopiesFirstElementOrEmpty) {
    EXPECT_EQ(CopyTagElement(QStringLiteral("a"), QStringLiteral("<x><a>1</a><a>2</a></x>")),
              QStringLiteral("<a>1</a>"));
    // A tag that is not found gives an empty pair of tags and not an empty string, so isEmpty
    // cannot tell a caller that it was missing.
    EXPECT_EQ(CopyTagElement(QStringLiteral("b"), QStringLiteral("<x/>")),
              QStringLiteral("<b></b>"));
}

} // namespace
