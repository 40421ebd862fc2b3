// The protocol query, the number-range voiding, the events and the
// document distribution against the fake authority: what is sent, what is
// saved and under which name.
#include "nfe/services/component/XmlFileText.h"
#include "tests/nfe/services/webservices/WebServiceSamples.h"
#include "tests/support/CannedAnswers.h"
#include "tests/support/nfe/AuthorityChecks.h"
#include "tests/support/nfe/SchemaCheck.h"
#include "tests/support/nfe/TestPki.h"

#include <QDirIterator>

using namespace qv::nfe;
using namespace qv::nfe::samples;
using qv::test::CheckSettings;
using qv::test::ScriptedAnswer;

namespace {

const QString kCnpj = QStringLiteral("11222333000181");

// Shares the set-up of checks and events among the tests below. The underscore in the name
// matters: a class called Services would hide the inherited Services() that the tests call.
class Services_ : public AuthorityTest {
protected:
    // Gives the fake authority what it needs to judge a request: the certificate authority of the
    // test keys, and the code that belongs to token 1.
    CheckSettings Checks() const {
        CheckSettings checks;
        checks.TrustedCaPem = qv::test::TestPki::Get().CaPem;
        checks.CscByToken.insert(1, kCsc);
        return checks;
    }
    // Looks at every request recorded so far, not just the last, and prints the problems found.
    // With no request it passes, so a test that needs one must show it by other means.
    void ExpectAccepted() {
        for (const qv::test::RecordedRequest& request : authority.Requests())
            EXPECT_TRUE(request.Check.Ok())
                << request.Check.Problems.join(QLatin1Char('\n')).toStdString();
    }
    // Every file under the test's folder whose name contains the text.
    QStringList FilesNamed(const QString& text) const {
        QStringList found;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The text is compared with the file name alone, so a folder that happens to contain
            // it, such as the temporary one, does not count.
            if (QFileInfo(path).fileName().contains(text))
                found << path;
        }
        return found;
    }
    // Fills what the events have in common; the caller adds the detail that its type needs through
    // the reference returned.
    TInfEvento& AddEvent(TqvTpEvento type) {
        TInfEvento& event = component->EventoNFe.Evento.AppendItem().InfEvento;
        event.chNFe = kKey;
        event.CNPJ = kCnpj;
        event.dhEvento = QDateTime(QDate(2024, 1, 15), QTime(10, 5, 0));
        event.tpEvento = type;
        return event;
    }
};

QString EventAnswer(int batch, const QString& items) {
    // A batch number of 128 gets the text of a processed batch and any other number that of a
    // refused one. The items are joined EventItem results, or empty when the batch was refused as
    // a whole.
    return QStringLiteral("<retEnvEvento versao=\"1.00\" xmlns=\"") + kNs +
           QStringLiteral("\"><idLote>1</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100"
                          "</verAplic><cOrgao>35</cOrgao><cStat>") +
           QString::number(batch) + QStringLiteral("</cStat><xMotivo>") +
           (batch == 128 ? QStringLiteral("Lote de Evento Processado")
                         : QStringLiteral("Rejeição: Lote de evento com erro")) +
           QStringLiteral("</xMotivo>") + items + QStringLiteral("</retEnvEvento>");
}

QString EventItem(int cStat, const QString& code, const QString& nProt) {
    // Key and sequence number are the same in each item, so two items differ in the event code,
    // the status and the protocol number. An empty nProt still gives the element, without content.
    return QStringLiteral("<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>"
                          "SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao><cStat>") +
           QString::number(cStat) +
           QStringLiteral("</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>"
                          "<chNFe>") +
           kKey + QStringLiteral("</chNFe><tpEvento>") + code +
           QStringLiteral("</tpEvento><xEvento>Evento</xEvento><nSeqEvento>1</nSeqEvento>"
                          "<dhRegEvento>2024-01-15T10:05:30-03:00</dhRegEvento><nProt>") +
           nProt + QStringLiteral("</nProt></infEvento></retEvento>");
}

TEST_F(Services_, AnInvalidKeyIsRefusedBeforeTheQuery) {
    EXPECT_EQ(FailureMessage<EQvNFeException>([&] { component->QueryNoteStatus("123", false); }),
              QStringLiteral("Chave \"123\" inválida."));
    // The empty record shows that the key is checked before anything is sent.
    EXPECT_TRUE(authority.Requests().empty());
}

TEST_F(Services_, ANoteCancelledByEventIsSavedWithItsEvents) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFCe);
    NotaFiscal& note = AddKeyNFCe(*component);
    // Signed first, because the digest read next comes out of the signature and has to agree with
    // the one in the protocol.
    note.Sign();
    const QString digest = note.Document.Signature.DigestValue;
    // Three layers in one answer: the status of the note, 101; the protocol that once authorised
    // it, 100; and the cancellation event with its own answer, 135.
    const QString answer =
        QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"") + kNs +
        QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>101</cStat>"
                       "<xMotivo>Cancelamento de NF-e homologado</xMotivo><cUF>35</cUF>"
                       "<dhRecbto>2024-01-16T10:00:00-03:00</dhRecbto><chNFe>") +
        kKey + QStringLiteral("</chNFe>") +
        Protocol(kKey, 100, QStringLiteral("Autorizado o uso da NF-e"), digest) +
        QStringLiteral("<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento "
                       "Id=\"ID110111") +
        kKey +
        QStringLiteral("01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ>"
                       "<chNFe>") +
        kKey +
        QStringLiteral("</chNFe><dhEvento>2024-01-15T10:05:00-03:00</dhEvento><tpEvento>110111"
                       "</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
                       "<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>"
                       "135240000000001</nProt><xJust>Cancelamento por erro de digitacao</xJust>"
                       "</detEvento></infEvento></evento>") +
        EventItem(135, QStringLiteral("110111"), QStringLiteral("135240000000050")) +
        QStringLiteral("</procEventoNFe></retConsSitNFe>");
    authority.Answer(QStringLiteral("/consulta"), Answer(answer));

    // With an empty key the note loaded in the component is the one asked about.
    EXPECT_TRUE(component->QueryNoteStatus(QString(), false));
    TNFeConsulta& query = Services().QueryService;
    EXPECT_EQ(query.cStat, 101);
    // The number is that of the cancellation, ending in 50, and not that of the authorisation,
    // which ends in 01.
    EXPECT_EQ(query.nProt, QStringLiteral("135240000000050"));
    // Though cancelled, the note still gets its authorisation protocol joined to it.
    EXPECT_TRUE(note.CurrentXml().contains(QStringLiteral("<nfeProc")));
    const QStringList combined = FilesNamed(kKey + QStringLiteral("-NFeDFe.xml"));
    // An assertion, because first() below must not be called on an empty list.
    ASSERT_EQ(combined.size(), 1);
    const QString text = QString::fromUtf8(ReadBytes(combined.first()));
    // The combined file holds the note together with its event, so both are looked for in it.
    EXPECT_TRUE(text.contains(QStringLiteral("<procNFe versao=\"4.00\"><NFe")));
    EXPECT_TRUE(text.contains(QStringLiteral("<tpEvento>110111</tpEvento>")));
}

TEST_F(Services_, VoidingChecksItsInputBeforeSending) {
    // The last digit is 0 where the valid number ends in 1, so the check digit is wrong.
    EXPECT_EQ(FailureMessage([&] {
                  Services().VoidNumberRange(QStringLiteral("11222333000180"),
                                             QStringLiteral("Numeracao pulada por erro"), 19, 55, 1,
                                             10, 15);
              }),
              QStringLiteral("CNPJ: 11222333000180, inválido."));
    EXPECT_EQ(FailureMessage([&] {
                  Services().VoidNumberRange(kCnpj, QStringLiteral("Numeracao pulada por erro"), 19,
                                             59, 1, 10, 15);
              }),
              QStringLiteral("Modelo Inválido: 59"));
    // The text has 15 characters with its spaces and 11 without. It would reach the minimum as it
    // stands, so the refusal shows that the spaces around it are not counted.
    EXPECT_TRUE(FailureMessage([&] {
                    Services().VoidNumberRange(kCnpj, QStringLiteral("  Doze letras  "), 19, 55, 1,
                                               10, 15);
                }).contains(QStringLiteral("deve ter no minimo 15 caracteres")));
    EXPECT_TRUE(authority.Requests().empty());
}

TEST_F(Services_, ARegisteredVoidingIsSavedSignedAndValid) {
    // The name joins state 35, year 19, the CNPJ, model 55, series 001 and the two numbers padded
    // to nine digits, 000000010 and 000000015.
    const QString fileName =
        QStringLiteral("35191122233300018155001000000010000000015-procInutNFe.xml");
    const QByteArray registered =
        qv::test::CannedAnswer(QStringLiteral("retInutNFe-102.xml")).toUtf8();
    // The route checks the request as it arrives and keeps the outcome with it; ExpectAccepted
    // reads that outcome later.
    authority.CheckRoute(QStringLiteral("/inutilizacao"), Checks(),
                         ScriptedAnswer{200, registered});
    EXPECT_TRUE(Services().VoidNumberRange(kCnpj, QStringLiteral("Numeracao pulada por erro"), 19,
                                           55, 1, 10, 15));
    ExpectAccepted();
    TNFeInutilizacao& voiding = Services().VoidingService;
    EXPECT_TRUE(voiding.NomeArquivo.endsWith(fileName));
    // Read back from the disk, so schema and signature are checked on the very bytes that were
    // saved.
    const QByteArray saved = ReadBytes(voiding.NomeArquivo);
    EXPECT_EQ(qv::test::SchemaErrors(QStringLiteral("PL_009_V4/procInutNFe_v4.00.xsd"),
                                     QString::fromUtf8(saved))
                  .toStdString(),
              "");
    int signatures = 0;
    // The signatures are counted too, so that the empty list of problems is known to speak of one
    // signature and not of none.
    EXPECT_EQ(qv::test::AuthorityChecks::VerifySignatures(saved, qv::test::TestPki::Get().CaPem,
                                                          &signatures),
              QStringList());
    EXPECT_EQ(signatures, 1);

    // Already voided: the document is saved all the same, and the run fails.
    QFile::remove(voiding.NomeArquivo);
    // The same answer with only its status changed from 102 to 563, so a different outcome can
    // have no other cause.
    QByteArray already = registered;
    already.replace("<cStat>102</cStat>", "<cStat>563</cStat>");
    authority.CheckRoute(QStringLiteral("/inutilizacao"), Checks(), ScriptedAnswer{200, already});
    // The wording is left open: what counts is that some failure is reported.
    EXPECT_NE(FailureMessage([&] {
                  Services().VoidNumberRange(kCnpj, QStringLiteral("Numeracao pulada por erro"), 19,
                                             55, 1, 10, 15);
              }),
              QStringLiteral("(nada)"));
    // The file of the first run was removed above, so the one found here was written by the
    // failing run.
    EXPECT_TRUE(QFile::exists(voiding.NomeArquivo));
}

TEST_F(Services_, ARegisteredCancellationBecomesAProcessedEventFile) {
    TInfEvento& event = AddEvent(TqvTpEvento::teCancelamento);
    // The number of the protocol that authorised the note, which a cancellation has to quote.
    event.detEvento.nProt = QStringLiteral("135240000000001");
    event.detEvento.xJust = QStringLiteral("Cancelamento por erro de digitacao");
    authority.CheckRoute(QStringLiteral("/evento"), Checks(),
                         Answer(EventAnswer(128, EventItem(135, QStringLiteral("110111"),
                                                           QStringLiteral("135240000000050")))));
    EXPECT_TRUE(component->SendEvents(1));
    ExpectAccepted();
    // The answer is stored beside the event it belongs to, in the same item of the list.
    const TRetInfEvento& answer = component->EventoNFe.Evento.ItemAt(0).RetInfEvento;
    EXPECT_EQ(answer.nProt, QStringLiteral("135240000000050"));
    // The name is made of the event code 110111, the 44 digits of the key and the sequence number
    // 1 written as 01.
    EXPECT_TRUE(answer.NomeArquivo.endsWith(
        QStringLiteral("1101113524011122233300018165001000000123112345678301-procEventoNFe.xml")))
        << answer.NomeArquivo.toStdString();
    // Compared as text, so the order of the two attributes in the root matters here.
    EXPECT_TRUE(answer.Xml.startsWith(QStringLiteral(
        "<procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">")));
    const QByteArray saved = ReadBytes(answer.NomeArquivo);
    EXPECT_EQ(qv::test::SchemaErrors(QStringLiteral("PL_009_V4/procEventoNFe_v1.00.xsd"),
                                     QString::fromUtf8(saved)),
              QString());
    EXPECT_EQ(qv::test::AuthorityChecks::VerifySignatures(saved, qv::test::TestPki::Get().CaPem),
              QStringList());
}

TEST_F(Services_, EventRefusalsAndFailedBatches) {
    AddEvent(TqvTpEvento::teCancelamento).detEvento.xJust =
        QStringLiteral("Cancelamento por erro de digitacao");
    component->EventoNFe.Evento.ItemAt(0).InfEvento.detEvento.nProt =
        QStringLiteral("135240000000001");
    // The two answers are used up in the order they were scripted: the first sending meets a
    // processed batch with a refused event, the second a batch refused as a whole.
    authority.AnswerOnce(
        QStringLiteral("/evento"),
        Answer(EventAnswer(128, EventItem(573, QStringLiteral("110111"), QString()))));
    authority.AnswerOnce(QStringLiteral("/evento"), Answer(EventAnswer(999, QString())));
    // The sending succeeds although its event was refused: the result speaks of the batch, and a
    // caller has to read the cStat of each event.
    EXPECT_TRUE(component->SendEvents(1));
    const TRetInfEvento& answer = component->EventoNFe.Evento.ItemAt(0).RetInfEvento;
    EXPECT_EQ(answer.cStat, 573);
    // A refused event gives no processed document, neither in memory nor on the disk.
    EXPECT_TRUE(answer.Xml.isEmpty());
    EXPECT_TRUE(FilesNamed(QStringLiteral("procEventoNFe")).isEmpty());

    // A refused batch, by contrast, ends in an exception that carries the xMotivo of the answer.
    EXPECT_EQ(FailureMessage([&] { component->SendEvents(1); }),
              QStringLiteral("Rejeição: Lote de evento com erro"));
}

// Two events of one note, of two types: each validated against its own
// type's schema, each paired with its own answer.
TEST_F(Services_, EventsOfOneNoteKeepTheirOwnSchemaAndAnswer) {
    // Accents are kept in this test; with them removed, the checks of the encoded text below would
    // have nothing to find.
    Settings().Geral().RetirarAcentos = false;
    TInfEvento& correction = AddEvent(TqvTpEvento::teCCe);
    correction.detEvento.xCorrecao = QStringLiteral("Correção do endereço de entrega");
    TInfEvento& cancellation = AddEvent(TqvTpEvento::teCancelamento);
    cancellation.detEvento.nProt = QStringLiteral("135240000000001");
    cancellation.detEvento.xJust = QStringLiteral("Cancelamento por erro de digitacao");
    // The answers come in the reverse order, cancellation first, so pairing them by position would
    // swap the two protocol numbers. Key and sequence number are equal in both, which leaves the
    // type to tell them apart.
    authority.CheckRoute(
        QStringLiteral("/evento"), Checks(),
        Answer(EventAnswer(
            128, EventItem(135, QStringLiteral("110111"), QStringLiteral("135240000000061")) +
                     EventItem(135, QStringLiteral("110110"), QStringLiteral("135240000000060")))));
    EXPECT_TRUE(component->SendEvents(1));
    ExpectAccepted();
    const auto requests = authority.Requests();
    // An assertion, because at(0) below needs a request to be there.
    ASSERT_EQ(requests.size(), 1u);
    QStringList schemas;
    for (const QString& path : requests.at(0).Check.DetailSchemas)
        schemas << QFileInfo(path).fileName();
    // The schemas stand in the order of sending: 110110 is the correction, 110111 the
    // cancellation.
    EXPECT_EQ(schemas.join(QLatin1Char(' ')),
              QStringLiteral("e110110_v1.00.xsd e110111_v1.00.xsd"));
    EXPECT_EQ(requests.at(0).Check.Signatures, 2);
    // In UTF-8 the ç is C3 A7 and the ã is C3 A3.
    EXPECT_TRUE(requests.at(0).Body.contains("Corre\xC3\xA7\xC3\xA3o do endere\xC3\xA7o"));
    // These four bytes are what a ç becomes when its UTF-8 bytes are taken for Latin-1 and encoded
    // again.
    EXPECT_FALSE(requests.at(0).Body.contains("\xC3\x83\xC2\xA7"));
    // The first event gets the number ending in 60, which stood second in the answer.
    EXPECT_EQ(component->EventoNFe.Evento.ItemAt(0).RetInfEvento.nProt,
              QStringLiteral("135240000000060"));
    EXPECT_EQ(component->EventoNFe.Evento.ItemAt(1).RetInfEvento.nProt,
              QStringLiteral("135240000000061"));
}

QString DocZip(const QString& document) {
    return QString::fromLatin1(GzipText(document).toBase64());
}

QString ResNFe(const QString& key) {
    // The key goes in as given, without a check, so a test can also put there a text that is no
    // key.
    return QStringLiteral("<resNFe versao=\"1.01\" xmlns=\"") + kNs + QStringLiteral("\"><chNFe>") +
           key +
           QStringLiteral("</chNFe><CNPJ>99888777000100</CNPJ><xNome>LABORATORIO OPTICO</xNome>"
                          "<IE>110042490115</IE><dhEmi>2024-01-10T10:00:00-03:00</dhEmi><tpNF>1"
                          "</tpNF><vNF>1250.90</vNF><digVal>4BsM4vvi9cA6ulYpBd8ztKt5m/A=</digVal>"
                          "<dhRecbto>2024-01-10T10:00:05-03:00</dhRecbto><nProt>135240000000500"
                          "</nProt><cSitNFe>1</cSitNFe></resNFe>");
}

TEST_F(Services_, DistributedDocumentsAreSavedUnderTheirKeyOnly) {
    // Two documents: the first has a proper key, while the second has a relative path in the place
    // of the key and must not give its name to a file.
    const QString answer =
        QStringLiteral("<retDistDFeInt versao=\"1.01\" xmlns=\"") + kNs +
        QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>1.4.0</verAplic><cStat>138</cStat>"
                       "<xMotivo>Documento localizado</xMotivo><dhResp>2024-01-15T10:00:00-03:00"
                       "</dhResp><ultNSU>000000000000102</ultNSU><maxNSU>000000000000102</maxNSU>"
                       "<loteDistDFeInt><docZip NSU=\"000000000000101\" schema=\"resNFe_v1.01.xsd"
                       "\">") +
        DocZip(ResNFe(kKey)) +
        QStringLiteral("</docZip><docZip NSU=\"000000000000102\" schema=\"resNFe_v1.01.xsd\">") +
        DocZip(ResNFe(QStringLiteral("../../../escape"))) +
        QStringLiteral("</docZip></loteDistDFeInt></retDistDFeInt>");
    authority.Answer(QStringLiteral("/distribuicao"), Answer(answer));
    TDistribuicaoDFe& distribution = Services().DistributionService;
    distribution.CNPJCPF = kCnpj;
    distribution.ultNSU = QStringLiteral("0");
    // The second document is passed over without making the run fail.
    EXPECT_TRUE(distribution.Execute());
    // The list holds bare file names, while NomeArquivo of the item holds the whole path.
    EXPECT_EQ(distribution.DocumentFileNames, QStringList{kKey + QStringLiteral("-resNFe.xml")});
    const TdocZipCollectionItem& first = distribution.DistributionAnswer->docZip.ItemAt(0);
    EXPECT_TRUE(first.NomeArquivo.endsWith(kKey + QStringLiteral("-resNFe.xml")));
    EXPECT_TRUE(QFile::exists(first.NomeArquivo));
    EXPECT_TRUE(FilesNamed(QStringLiteral("escape")).isEmpty());
    // The message is taken out of its SOAP wrapping first, because the schema describes only what
    // stands inside nfeDadosMsg.
    EXPECT_EQ(qv::test::SchemaErrors(
                  QStringLiteral("DistDFe_v1.01/distDFeInt_v1.01.xsd"),
                  TNFeWebService::ExtractElementContent(Body(authority.Requests().at(0)),
                                                        {QStringLiteral("nfeDadosMsg")})),
              QString());
}

} // namespace
