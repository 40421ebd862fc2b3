// Sends on a worker thread with a deadline: the caller gives up on time,
// the worker ends its exchange and gives the lock back, its codes are the
// ones the façade reports, and a worker may outlive its façade.
#include "nfe/model/EQvDFeException.h"
#include "nfe/services/security/TDFeSSL.h"
#include "nfe/services/security/TDFeSendThread.h"
#include "tests/nfe/services/security/SecuritySamples.h"
#include "tests/support/nfe/FakeAuthority.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace qv::nfe;
using namespace std::chrono;
using qv::test::FakeAuthority;
using qv::test::ScriptedAnswer;

namespace {

// Seconds from the call to the failure, and its message.
std::pair<double, QString> TimedFailure(TDFeSSL& ssl, const QString& url) {
    QString xml = QStringLiteral("<a/>");
    const auto start = steady_clock::now();
    QString message;
    try {
        ssl.Send(xml, url, QStringLiteral("urn:x"));
    } catch (const EQvDFeException& e) {
        message = e.Message();
    }
    return {duration<double>(steady_clock::now() - start).count(), message};
}

bool IsTimeOut(const QString& message) {
    return message == QStringLiteral("Timeout - Não foi possível obter a resposta do servidor") ||
           message.startsWith(QStringLiteral("Erro na thread de envio: "));
}

} // namespace

TEST(SendThread, DeadlineInMillisecondsThenTheNextSendSucceeds) {
    FakeAuthority authority;
    authority.Answer(QStringLiteral("/lento"), ScriptedAnswer{200, "<tarde/>", seconds(6)});
    authority.Answer(QStringLiteral("/rapido"), ScriptedAnswer{200, "<r/>"});
    auto ssl = samples::MakeSsl();
    ssl->TimeOutPorThread = true;
    ssl->TimeOut = 5000;
    ssl->EnsureCertificateLoaded();

    const auto [elapsed, message] = TimedFailure(*ssl, authority.Url(QStringLiteral("/lento")));
    EXPECT_TRUE(IsTimeOut(message)) << message.toStdString();
    EXPECT_GE(elapsed, 5.0);
    EXPECT_LE(elapsed, 5.3);

    // The abandoned worker ends its exchange and frees the send lock.
    QString xml = QStringLiteral("<a/>");
    EXPECT_EQ(ssl->Send(xml, authority.Url(QStringLiteral("/rapido")), QStringLiteral("urn:x")),
              QStringLiteral("<r/>"));
    EXPECT_EQ(ssl->HttpResultCode(), 200);
    EXPECT_TRUE(TDFeSendThread::WaitForAllWorkers(seconds(10)));
}

TEST(SendThread, LessThanASecondIsStillWaited) {
    FakeAuthority authority;
    authority.Answer(QStringLiteral("/lento"), ScriptedAnswer{200, "<tarde/>", seconds(3)});
    auto ssl = samples::MakeSsl();
    ssl->TimeOutPorThread = true;
    ssl->TimeOut = 999;
    ssl->EnsureCertificateLoaded();
    const auto [elapsed, message] = TimedFailure(*ssl, authority.Url(QStringLiteral("/lento")));
    EXPECT_TRUE(IsTimeOut(message)) << message.toStdString();
    EXPECT_GE(elapsed, 0.99);
    EXPECT_LE(elapsed, 1.5);
    EXPECT_TRUE(TDFeSendThread::WaitForAllWorkers(seconds(10)));
}

TEST(SendThread, WorkersFailureAndCodesReachTheCaller) {
    FakeAuthority authority;
    authority.Answer(QStringLiteral("/falha"), ScriptedAnswer{500, "<soap:Fault/>"});
    auto ssl = samples::MakeSsl();
    ssl->TimeOutPorThread = true;
    const QString url = authority.Url(QStringLiteral("/falha"));
    const auto [elapsed, message] = TimedFailure(*ssl, url);
    EXPECT_EQ(message, QStringLiteral("Erro na thread de envio: O servidor respondeu com o status "
                                      "HTTP 500.\r\nErro Interno: 0\r\nErro HTTP: 500\r\nURL: ") +
                           url + QStringLiteral("\r\n<soap:Fault/>"));
    EXPECT_EQ(ssl->HttpResultCode(), 500);
    EXPECT_LT(elapsed, 5.0);
}

TEST(SendThread, AbandonedWorkerOutlivesItsFacade) {
    FakeAuthority authority;
    authority.Answer(QStringLiteral("/lento"), ScriptedAnswer{200, "<tarde/>", seconds(3)});
    authority.Answer(QStringLiteral("/rapido"), ScriptedAnswer{200, "<r/>"});
    {
        auto ssl = samples::MakeSsl();
        ssl->TimeOutPorThread = true;
        ssl->TimeOut = 200;
        EXPECT_TRUE(IsTimeOut(TimedFailure(*ssl, authority.Url(QStringLiteral("/lento"))).second));
    } // the façade goes while its worker may still be in its exchange
    auto other = samples::MakeSsl();
    QString xml = QStringLiteral("<a/>");
    EXPECT_EQ(other->Send(xml, authority.Url(QStringLiteral("/rapido")), QStringLiteral("urn:x")),
              QStringLiteral("<r/>"));
    // The abandoned worker ends by itself, its façade long gone.
    EXPECT_TRUE(TDFeSendThread::WaitForAllWorkers(seconds(10)));
}
