// The requests of the status, receipt, protocol query, voiding and event
// services, written by their records (the last two signed through the
// security façade), sent to the fake authority, which checks them against
// their schemas and signatures and answers with the canned answers; the
// answers are read back by their readers.
#include "nfe/services/messages/TConsReciDFe.h"
#include "nfe/services/messages/TConsSitNFe.h"
#include "nfe/services/messages/TConsStatServ.h"
#include "nfe/services/messages/TEventoNFe.h"
#include "nfe/services/messages/TRetConsReciDFe.h"
#include "nfe/services/messages/TRetConsSitNFe.h"
#include "nfe/services/messages/TRetConsStatServ.h"
#include "nfe/services/messages/TRetEventoNFe.h"
#include "nfe/services/messages/TRetInutNFe.h"
#include "nfe/services/messages/TinutNFe.h"
#include "tests/nfe/services/security/SecuritySamples.h"
#include "tests/support/CannedAnswers.h"
#include "tests/support/nfe/FakeAuthority.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace qv::nfe;
using qv::test::CannedAnswer;
using qv::test::CheckSettings;
using qv::test::FakeAuthority;
using qv::test::ScriptedAnswer;

namespace {

// The NFC-e 123 and the NF-e 124 of the shop, as the canned answers name them.
const QString kKey = QStringLiteral("35240111222333000181650010000001231123456783");
// The two keys differ in the model digits that follow the shop's CNPJ: 65 for the NFC-e in kKey
// and 55 here. Then come the series 001 and the number, 000000124.
const QString kNFeKey = QStringLiteral("35240111222333000181550010000001241123456796");
// A whole attribute, name and value. The status and receipt records take it in their constructors;
// the other three are built without it.
const QString kNamespaceAttribute = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");

// The message goes in as markup, unescaped, so it must be well formed and must not begin with an
// XML declaration, which is allowed only at the very start of a document. Signed text must not be
// altered here either, or its digest would no longer match.
QString Envelope(const QString& message, const QString& service) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
               "<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/") +
           service + QStringLiteral("\">") + message +
           QStringLiteral("</nfeDadosMsg></soap12:Body></soap12:Envelope>");
}

// One request and what is expected of it. The schema is compared as the end of a path, and
// signatures is the exact number the authority should find. The answer is the name of a canned
// file.
struct Exchange {
    const char* route;
    const char* service;
    QString message;
    const char* schema;
    int signatures;
    const char* answer;
};

// Returns nothing because ASSERT_TRUE leaves by a plain return, which only a void function allows.
// A failure ends this helper but not the test that called it, so the checks after the call still
// run.
template <class Reader> void Read(Reader& reader, const QString& text) {
    reader.Leitor.Arquivo = text;
    ASSERT_TRUE(reader.ReadXml());
}

} // namespace

// First all messages are written and signed, then they are sent one by one, and last the answers
// are read.
TEST(MessagesEndToEnd, RequestsPassTheAuthorityAndItsAnswersReadBack) {
    samples::UseStateTimeZones();
    auto ssl = samples::MakeSsl();
    const auto h = TqvTipoAmbiente::taHomologacao;

    TConsStatServ status(QStringLiteral("4.00"), kNamespaceAttribute, QString(), true);
    status.tpAmb = h;
    status.cUF = 35;
    // The text in Gerador is used further down, so a record that fails to write has to stop the
    // test here.
    ASSERT_TRUE(status.WriteXml());

    TConsReciDFe receipt(QStringLiteral("4.00"), kNamespaceAttribute, QStringLiteral("NFe"));
    receipt.tpAmb = h;
    receipt.nRec = QStringLiteral("351000012345678");
    ASSERT_TRUE(receipt.WriteXml());

    TConsSitNFe query;
    query.tpAmb = h;
    query.chNFe = kNFeKey;
    query.Versao = QStringLiteral("4.00");
    ASSERT_TRUE(query.WriteXml());

    TinutNFe voiding;
    voiding.tpAmb = h;
    voiding.cUF = 35;
    voiding.ano = 2019;
    // The CNPJ goes in with its punctuation, while the schema takes digits only. The authority's
    // schema check therefore also shows that the record strips it.
    voiding.CNPJ = QStringLiteral("11.222.333/0001-81");
    voiding.mod = 55;
    voiding.serie = 1;
    // The range includes both ends: 10 to 15 are six numbers.
    voiding.nNFIni = 10;
    voiding.nNFFin = 15;
    voiding.xJust = QStringLiteral("Numeracao pulada por falha do sistema");
    voiding.Versao = QStringLiteral("4.00");
    ASSERT_TRUE(voiding.WriteXml());
    // Signing gives a new text and must come after WriteXml. The table below has to send this
    // text, since the record's own Gerador still holds the unsigned one.
    const QString signedVoiding = ssl->SignXml(
        voiding.Gerador.ArquivoFormatoXML, QStringLiteral("inutNFe"), QStringLiteral("infInut"));

    TEventoNFe events;
    events.idLote = 42;
    events.Versao = QStringLiteral("1.00");
    // A reference to the item just added, so the assignments below fill the batch itself. They all
    // have to be made before WriteXml.
    TInfEvento& cancellation = events.Evento.AppendItem().InfEvento;
    cancellation.tpAmb = h;
    cancellation.chNFe = kKey;
    // No zone is given, so this is local time, unlike the received moment at the end of the test.
    cancellation.dhEvento = QDateTime(QDate(2024, 1, 15), QTime(10, 20, 30));
    cancellation.tpEvento = TqvTpEvento::teCancelamento;
    cancellation.nSeqEvento = 1;
    cancellation.detEvento.nProt = QStringLiteral("135240000000123");
    cancellation.detEvento.xJust = QStringLiteral("Venda cancelada a pedido do cliente");
    ASSERT_TRUE(events.WriteXml());
    const QString signedEvents = ssl->SignXml(
        events.Gerador.ArquivoFormatoXML, QStringLiteral("evento"), QStringLiteral("infEvento"));

    // The two signed requests verify on their own, as the authority's tools see them.
    EXPECT_EQ(samples::XmlSecVerify(signedVoiding, QStringLiteral("infInut")), QString());
    EXPECT_EQ(samples::XmlSecVerify(signedEvents, QStringLiteral("infEvento")), QString());

    FakeAuthority authority;
    CheckSettings checks;
    // The authority needs the test CA to accept the certificate that signed the voiding and the
    // event.
    checks.TrustedCaPem = qv::test::TestPki::Get().CaPem;
    // The order of the rows matters: answers is filled in the same order and read by index below,
    // and the event has to be last for the check of its detail schema.
    const Exchange exchanges[] = {
        {"/ws/status", "NFeStatusServico4", status.Gerador.ArquivoFormatoXML,
         "PL_009_V4/consStatServ_v4.00.xsd", 0, "retConsStatServ-107.xml"},
        {"/ws/recibo", "NFeRetAutorizacao4", receipt.Gerador.ArquivoFormatoXML,
         "PL_009_V4/consReciNFe_v4.00.xsd", 0, "retConsReciNFe-104.xml"},
        {"/ws/consulta", "NFeConsultaProtocolo4", query.Gerador.ArquivoFormatoXML,
         "PL_009_V4/consSitNFe_v4.00.xsd", 0, "retConsSitNFe-101-events.xml"},
        {"/ws/inutilizacao", "NFeInutilizacao4", signedVoiding, "PL_009_V4/inutNFe_v4.00.xsd", 1,
         "retInutNFe-102.xml"},
        {"/ws/evento", "NFeRecepcaoEvento4", signedEvents, "PL_009_V4/envEvento_v1.00.xsd", 1,
         "retEnvEvento-128.xml"},
    };
    QStringList answers;
    for (const Exchange& e : exchanges) {
        const QString route = QString::fromLatin1(e.route);
        const QString answer = CannedAnswer(QString::fromLatin1(e.answer));
        // The route has to be set up before Send, as it holds both the checks to run and the
        // answer to give.
        authority.CheckRoute(route, checks, ScriptedAnswer{200, answer.toUtf8()});
        QString soap = Envelope(e.message, QString::fromLatin1(e.service));
        answers << ssl->Send(soap, authority.Url(route),
                             QStringLiteral("urn:") + QLatin1String(e.service));
        // Send has returned by now, so the newest recorded request is the one from this round.
        const qv::test::CheckResult check = authority.Requests().back().Check;
        EXPECT_TRUE(check.Ok()) << e.route << ": "
                                << check.Problems.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(check.Schema.endsWith(QLatin1String(e.schema))) << check.Schema.toStdString();
        EXPECT_EQ(check.Signatures, e.signatures) << e.route;
        // The canned text must come back unchanged, accents included, as the readers below work on
        // this very string.
        EXPECT_EQ(answers.last(), answer) << e.route;
    }
    // The last request is the event batch. It holds one cancellation, so one detail schema is
    // expected, the one named after event type 110111.
    const QStringList details = authority.Requests().back().Check.DetailSchemas;
    ASSERT_EQ(details.size(), 1);
    EXPECT_TRUE(details[0].endsWith(QStringLiteral("PL_009_V4/e110111_v1.00.xsd")));

    // Carries its offset, so the comparison holds in any zone of the machine.
    const QDateTime received(QDate(2019, 5, 10), QTime(14, 3, 2), QTimeZone(-3 * 3600));
    TRetConsStatServ statusAnswer;
    Read(statusAnswer, answers[0]);
    EXPECT_EQ(statusAnswer.cStat, 107);
    EXPECT_EQ(statusAnswer.dhRecbto, received);

    TRetConsReciDFe receiptAnswer(QStringLiteral("NFe"));
    Read(receiptAnswer, answers[1]);
    EXPECT_EQ(receiptAnswer.cStat, 104);
    ASSERT_EQ(receiptAnswer.ProtDFe.Count(), 2);
    EXPECT_TRUE(receiptAnswer.ProtDFe.ItemAt(0).XmlProt.contains(QLatin1String("<Signature")));
    EXPECT_EQ(receiptAnswer.ProtDFe.ItemAt(1).cStat, 539);

    TRetConsSitNFe queryAnswer;
    Read(queryAnswer, answers[2]);
    EXPECT_EQ(queryAnswer.cStat, 101);
    EXPECT_EQ(queryAnswer.protNFe.nProt, QStringLiteral("135190000000124"));
    EXPECT_EQ(queryAnswer.retCancNFe.cStat, 101);
    ASSERT_EQ(queryAnswer.procEventoNFe->Count(), 3);
    EXPECT_EQ(queryAnswer.procEventoNFe->ItemAt(2).RetEventoNFe.InfEvento.tpEvento,
              TqvTpEvento::teCancelamento);

    TRetInutNFe voidingAnswer;
    Read(voidingAnswer, answers[3]);
    EXPECT_EQ(voidingAnswer.cStat, 102);
    // These numbers come from the canned answer, not from the request. They agree with the range
    // sent above because the file was written for it.
    EXPECT_EQ(voidingAnswer.nNFIni, 10);
    EXPECT_EQ(voidingAnswer.nNFFin, 15);
    EXPECT_TRUE(voidingAnswer.Id.isEmpty());

    TRetEventoNFe eventAnswer;
    Read(eventAnswer, answers[4]);
    EXPECT_EQ(eventAnswer.cStat, 128);
    // Two results, although one event was sent: the fake authority gives back its scripted text
    // whatever the batch contains.
    ASSERT_EQ(eventAnswer.retEvento.Count(), 2);
    EXPECT_EQ(eventAnswer.retEvento.ItemAt(0).RetInfEvento.cStat, 135);
    EXPECT_EQ(eventAnswer.retEvento.ItemAt(1).RetInfEvento.CNPJDest, QStringLiteral("12345678909"));
}
