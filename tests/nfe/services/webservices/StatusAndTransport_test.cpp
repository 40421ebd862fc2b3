// The SOAP template through the status service: the envelope as sent, the
// action, the status the component reports, the authority's refusal, the
// certificate check and the transport failures with the caller's retry.
#include "nfe/services/component/XmlFileText.h"
#include "nfe/services/webservices/TNFeWebService.h"
#include "tests/nfe/services/webservices/WebServiceSamples.h"
#include "tests/support/nfe/SchemaCheck.h"
#include "tests/support/nfe/TestPki.h"

using namespace qv::nfe;
using namespace qv::nfe::samples;
using qv::test::ScriptedAnswer;

namespace {

// Runs the status service against a scripted authority on the local machine and checks both ends
// of the exchange: the bytes that were sent and what the component made of the answer. A test
// first scripts the /status route or changes the settings, then calls Execute, then reads the
// service's fields, the recorded requests and the list of statuses the fixture collects. That list
// is not cleared between runs, so expectations compare it whole or look at its last entry.
// Failures are followed through the event handlers that may change their outcome. The last test
// needs no component and checks the answer text helpers directly.
class Status : public AuthorityTest {};

TEST_F(Status, SendsTheEnvelopeAsBuiltAndReadsAPrefixedAnswer) {
    // The answer's envelope uses the prefix ns2 instead of the fixture's default soap, so a reader
    // tied to one prefix would find no result here.
    authority.Answer(
        QStringLiteral("/status"),
        ScriptedAnswer{200, Soap(StatusAnswer(107, QStringLiteral("Serviço em Operação")),
                                 QStringLiteral("ns2"))});
    TNFeStatusServico& status = Services().StatusService;
    ASSERT_TRUE(status.Execute());
    EXPECT_EQ(status.cStat, 107);
    EXPECT_EQ(status.xMotivo, QStringLiteral("Serviço em Operação"));
    // The run reports status 1 while it works and goes back to 0 at its end.
    EXPECT_EQ(statuses, (std::vector<int>{1, 0}));

    const qv::test::RecordedRequest request = authority.Requests().at(0);
    const QString expected =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                       "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
                       "<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                       "NFeStatusServico4\"><consStatServ xmlns=\"http://www.portalfiscal.inf.br/"
                       "nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ>"
                       "</consStatServ></nfeDadosMsg></soap12:Body></soap12:Envelope>");
    // The whole body is compared as text, so a change of attribute order, spacing or declaration
    // fails here even where the XML would mean the same.
    EXPECT_EQ(Body(request), expected);
    // The quotes are part of the header's value.
    EXPECT_EQ(request.Header("SOAPAction"),
              "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF\"");
    // The message is cut out of nfeDadosMsg as it was sent and checked alone against its schema;
    // an empty error text means it is valid.
    EXPECT_EQ(qv::test::SchemaErrors(QStringLiteral("PL_009_V4/consStatServ_v4.00.xsd"),
                                     WithoutDeclaration(TNFeWebService::ExtractElementContent(
                                         Body(request), {QStringLiteral("nfeDadosMsg")}))),
              QString());

    // A second run reports its status again.
    ASSERT_TRUE(status.Execute());
    EXPECT_EQ(statuses, (std::vector<int>{1, 0, 1, 0}));
}

TEST_F(Status, ARefusalReturnsFalseWithTheAnswersFields) {
    authority.Answer(QStringLiteral("/status"),
                     Answer(StatusAnswer(108, QStringLiteral("Serviço Paralisado Momentaneamente"),
                                         QStringLiteral("<tMed>3</tMed><dhRetorno>2026-01-15T12:00:"
                                                        "00-03:00</dhRetorno><xObs>Manutenção</"
                                                        "xObs>"))));
    // With this setting on, the tMed of the answer replaces the configured wait: 3 seconds become
    // the 3000 milliseconds expected below.
    Settings().WebServices().AjustaAguardaConsultaRet = true;
    TNFeStatusServico& status = Services().StatusService;
    EXPECT_FALSE(status.Execute());
    EXPECT_EQ(status.cStat, 108);
    EXPECT_EQ(status.xObs, QStringLiteral("Manutenção"));
    EXPECT_TRUE(status.dhRetorno.isValid());
    // Msg joins the reason and the observation with a line break, which is why the answer carries
    // both.
    EXPECT_EQ(status.Msg, QStringLiteral("Serviço Paralisado Momentaneamente\r\nManutenção"));
    EXPECT_EQ(Settings().WebServices().AguardarConsultaRet, 3000u);
}

TEST_F(Status, AnExpiredCertificateStopsTheSendAfterTheTraceIsSaved) {
    // This certificate ended on 31/12/2023 and the fixture pins the clock at 15/01/2026, so the
    // check fails whatever day the test runs.
    Settings().Certificados().SetArquivoPFX(qv::test::TestPki::Get().PfxB);
    const QString message = FailureMessage([&] { Services().StatusService.Execute(); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("WebService Consulta Status serviço:")));
    EXPECT_TRUE(
        message.contains(QStringLiteral("Data de Validade do Certificado já expirou: 31/12/2023")))
        << message.toStdString();
    // The check comes before any connection: the authority saw nothing, yet the request's trace is
    // already on disk.
    EXPECT_TRUE(authority.Requests().empty());
    const QStringList traces = QDir(Settings().Arquivos().PathSalvar())
                                   .entryList({QStringLiteral("*-ped-sta.xml")}, QDir::Files);
    EXPECT_EQ(traces.size(), 1);
    // A raised failure must still bring the component back to status 0.
    EXPECT_EQ(statuses.back(), 0);
}

// Each transport failure reaches the caller with the service's own words.
TEST_F(Status, TransportFailuresAreReportedWithTheServicesText) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // Nothing listens on port 1.
    const QString closedUrl = QStringLiteral("https://127.0.0.1:1/status");
    // Each arrangement is kept as a function because it has to change the component that SetUp
    // builds for its own case, which does not exist yet when this table is made.
    const std::vector<Case> cases = {
        {"HTTP 500",
         [&] {
             authority.Answer(QStringLiteral("/status"), ScriptedAnswer{500, "<x/>"});
         }},
        {"closed port",
         [&] {
             // The status address is pointed at the closed port, so the connection itself fails
             // and no HTTP code comes back.
             Settings().WebServices().SetParams(
                 {QStringLiteral("[NFe_SP_H]"),
                  QStringLiteral("NfeStatusServico_4.00=") + closedUrl});
         }},
        {"late answer",
         [&] {
             // The worker's deadline or curl's own bound, both of the TimeOut.
             Settings().WebServices().SetTimeOutPorThread(true);
             // The answer is held for 3500 ms against a limit of 1000 ms, which leaves 2500 ms of
             // margin on a slow machine.
             Settings().WebServices().SetTimeOut(1000);
             authority.Answer(QStringLiteral("/status"),
                              ScriptedAnswer{200, Soap(StatusAnswer(107, QStringLiteral("ok"))),
                                             std::chrono::milliseconds(3500)});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new component drops the address and timeout set by the case before; without it the
        // closed port would also serve the late answer. The authority and its scripted routes
        // stay.
        SetUp();
        c.arrange();
        const QString message = FailureMessage([&] { Services().StatusService.Execute(); });
        // Just the start is compared, as the detail after it may differ with the kind of failure.
        EXPECT_TRUE(message.startsWith(QStringLiteral(
            "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.\r\n")))
            << message.toStdString();
    }
}

TEST_F(Status, TheCallerMayRetryOrMarkTheFailureHandled) {
    // The 500 is used up by the first request; the 107 scripted next stays for those that follow.
    authority.AnswerOnce(QStringLiteral("/status"), ScriptedAnswer{500, "<x/>"});
    authority.Answer(QStringLiteral("/status"), Answer(StatusAnswer(107, QStringLiteral("ok"))));
    int calls = 0;
    // Retry is asked for on the first failure alone, so a second one would end the run instead of
    // looping.
    component->OnTransmitError = [&](int, int, const QString&, const QString&, const QString&,
                                     bool& retry, bool&) { retry = ++calls == 1; };
    EXPECT_TRUE(Services().StatusService.Execute());
    const auto requests = authority.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The retry sends the same envelope again, byte for byte.
    EXPECT_EQ(requests.at(0).Body, requests.at(1).Body);

    authority.AnswerOnce(QStringLiteral("/status"), ScriptedAnswer{500, "<x/>"});
    // Here handled is set and retry is not. The run still fails, with the general text below,
    // although a second attempt would have met the standing 107.
    component->OnTransmitError = [](int, int, const QString&, const QString&, const QString&, bool&,
                                    bool& handled) { handled = true; };
    const QString message = FailureMessage([&] { Services().StatusService.Execute(); });
    EXPECT_TRUE(message.contains(QStringLiteral("Erro ao obter resposta do webservice.")))
        << message.toStdString();
}

// A failure the log handler marks handled stops the run: false, no raise.
TEST_F(Status, AHandledFailureStopsTheRun) {
    // Lines without the error prefix set handled to false, so ordinary log lines are left as they
    // are.
    component->OnGerarLog = [](const QString& line, bool& handled) {
        handled = line.startsWith(QStringLiteral("ERRO: "));
    };
    authority.Answer(QStringLiteral("/status"), ScriptedAnswer{500, "<x/>"});
    EXPECT_FALSE(Services().StatusService.Execute());
    EXPECT_EQ(statuses.back(), 0);
}

TEST_F(Status, CannedAnswersGoThroughOnTransmitWithoutTls) {
    QString sent;
    // The handler stands in for the HTTP exchange by filling the answer itself. It receives the
    // action without the quotes the header has, hence the match on its end, and it leaves both
    // integers untouched.
    component->OnTransmit = [&](const QString& data, const QString&, const QString& action,
                                const QString&, QString& answer, int&, int&) {
        sent = data;
        EXPECT_TRUE(action.endsWith(QStringLiteral("/nfeStatusServicoNF")));
        answer = QString::fromUtf8(Soap(StatusAnswer(107, QStringLiteral("ok"))));
    };
    EXPECT_TRUE(Services().StatusService.Execute());
    EXPECT_TRUE(sent.contains(QStringLiteral("<consStatServ")));
    EXPECT_TRUE(authority.Requests().empty());
}

TEST(AnswerText, EscapedResultsAreUnescapedOnceAndWellFormedOnesKept) {
    const QString soap = QStringLiteral(
        "<s:Envelope><s:Body><NFESTATUSSERVICONF2RESULT>&lt;ret&gt;A &amp;amp; B&lt;/ret&gt;"
        "</NFESTATUSSERVICONF2RESULT></s:Body></s:Envelope>");
    // The first name is absent, so the second is tried, and it matches although the element is
    // written in capitals.
    const QString escaped = TNFeWebService::ExtractElementContent(
        soap, {QStringLiteral("nfeResultMsg"), QStringLiteral("nfeStatusServicoNF2Result")});
    // One pass turns &amp;amp; into &amp;, which is still valid XML; a second would leave a bare
    // ampersand in the text.
    EXPECT_EQ(TNFeWebService::DecodeAnswerText(escaped), QStringLiteral("<ret>A &amp; B</ret>"));
    const QString wellFormed = QStringLiteral("<ret>A &amp; B</ret>");
    EXPECT_EQ(TNFeWebService::DecodeAnswerText(wellFormed), wellFormed);
    // An element closed in its own tag has no content and gives an empty text.
    EXPECT_EQ(
        TNFeWebService::ExtractElementContent(QStringLiteral("<a><b/></a>"), {QStringLiteral("b")}),
        QString());
}

} // namespace
