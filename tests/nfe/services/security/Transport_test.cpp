// HTTPS sends of the façade over libcurl against the fake tax authority:
// the request as it arrives, failures, connection reuse, and the server's
// certificate checked.
#include "nfe/model/EQvDFeException.h"
#include "nfe/services/security/TDFeSSL.h"
#include "tests/nfe/services/security/SecuritySamples.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/nfe/FakeAuthority.h"
#include "tests/support/nfe/TestPki.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace qv::nfe;
using qv::test::FakeAuthority;
using qv::test::ScriptedAnswer;
using qv::test::TestPki;

namespace {

// The path under which the fake authority has its scripted answer; its Url puts the address and
// port in front.
const QString kPath = QStringLiteral("/ws/NFeStatusServico4.asmx");

// Sends a copy of the body and returns the exception's text, or an empty string when the send
// succeeds. Tests therefore use isEmpty() as the sign of success. The codes of the last send stay
// readable on the façade afterwards.
QString SendFailure(TDFeSSL& ssl, const QString& url,
                    const QString& body = QStringLiteral("<a/>")) {
    QString xml = body;
    try {
        ssl.Send(xml, url, QStringLiteral("urn:x"));
    } catch (const EQvDFeException& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(Transport, RequestCarriesOnlyItsLinesAndTheBodyUnchanged) {
    FakeAuthority authority;
    authority.Answer(kPath, ScriptedAnswer{200, "<resposta>ok</resposta>"});
    auto ssl = samples::MakeSsl();
    // The cedilla shows the encoding: the text has 8 characters but 9 bytes in UTF-8, since "ç"
    // becomes C3 A7. Content-Length must count the bytes.
    QString xml = QStringLiteral("<a>ç</a>");
    EXPECT_EQ(ssl->Send(xml, authority.Url(kPath), QStringLiteral("urn:x")),
              QStringLiteral("<resposta>ok</resposta>"));
    EXPECT_EQ(ssl->HttpResultCode(), 200);
    EXPECT_EQ(ssl->InternalErrorCode(), 0);

    const auto requests = authority.Requests();
    // The count is asserted, not just expected, because front() on an empty list is undefined.
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests.front();
    EXPECT_EQ(r.RequestLine, QByteArray("POST /ws/NFeStatusServico4.asmx HTTP/1.1"));
    // The port is not in the Host value although the address has one.
    EXPECT_EQ(r.Header("Host"), QByteArray("127.0.0.1"));
    EXPECT_EQ(r.Header("Content-Type"), QByteArray("application/soap+xml; charset=utf-8"));
    EXPECT_EQ(r.Header("Content-Length"), QByteArray("9"));
    // The quotation marks are part of the header's value.
    EXPECT_EQ(r.Header("SOAPAction"), QByteArray("\"urn:x\""));
    EXPECT_EQ(r.Header("User-Agent"), QByteArray("Synapse OpenSSL Quorvin/1.0"));
    EXPECT_EQ(r.Header("Connection"), QByteArray("keep-alive"));
    EXPECT_EQ(r.Body.toHex(' ').toUpper(), QByteArray("3C 61 3E C3 A7 3C 2F 61 3E"));
    // The server reads this name from the certificate presented in the handshake, which proves
    // that the client certificate went along.
    EXPECT_EQ(r.ClientCn, QStringLiteral("EMPRESA TESTE LTDA:11222333000181"));
    QStringList names;
    for (const QByteArray& line : r.Headers)
        names << QString::fromLatin1(line.left(line.indexOf(':')));
    // Sorting makes the order of the lines irrelevant, while comparing the whole list makes one
    // line too many fail. An Accept line, which libcurl adds by default, would show up here.
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("Connection"), QStringLiteral("Content-Length"),
                                  QStringLiteral("Content-Type"), QStringLiteral("Host"),
                                  QStringLiteral("Keep-Alive"), QStringLiteral("SOAPAction"),
                                  QStringLiteral("User-Agent")}));
}

TEST(Transport, ServerFaultRaisesWithStatusUrlAndAnswer) {
    FakeAuthority authority;
    authority.Answer(kPath, ScriptedAnswer{500, "<soap:Fault/>"});
    auto ssl = samples::MakeSsl();
    const QString url = authority.Url(kPath);
    // The server's answer is appended after the address, so that a fault's details reach whoever
    // reads the message.
    EXPECT_EQ(SendFailure(*ssl, url),
              QStringLiteral("O servidor respondeu com o status HTTP 500.\r\nErro Interno: 0\r\n"
                             "Erro HTTP: 500\r\nURL: ") +
                  url + QStringLiteral("\r\n<soap:Fault/>"));
    EXPECT_EQ(ssl->HttpResultCode(), 500);
}

TEST(Transport, SendsShareOneConnection) {
    FakeAuthority authority;
    authority.Answer(kPath, ScriptedAnswer{200, "<r/>"});
    auto ssl = samples::MakeSsl();
    // Only the second send carries an authorization. The header belongs to that one request, yet
    // the connection is the same.
    for (int i = 0; i < 2; ++i) {
        QString xml = QStringLiteral("<a/>");
        ssl->Send(xml, authority.Url(kPath), QStringLiteral("urn:x"), QString(),
                  i == 1 ? QStringLiteral("Bearer abc") : QString());
    }
    // Two requests over one connection and one handshake: a transport that reconnected for each
    // send would count 2 in both.
    EXPECT_EQ(authority.Connections(), 1);
    EXPECT_EQ(authority.Handshakes(), 1);
    const auto requests = authority.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Connections are numbered from 1, so the last request still came over the first one.
    EXPECT_EQ(requests.back().Connection, 1);
    EXPECT_TRUE(requests.front().Header("Authorization").isEmpty());
    EXPECT_EQ(requests.back().Header("Authorization"), QByteArray("Bearer abc"));
}

TEST(Transport, ProtocolThisOpenSslLacksOpensNoConnection) {
    FakeAuthority authority;
    authority.Answer(kPath, ScriptedAnswer{200, "<r/>"});
    auto ssl = samples::MakeSsl();
    // Current OpenSSL releases no longer contain SSLv2, so this choice cannot be met.
    ssl->SSLType = LT_SSLv2;
    const QString failure = SendFailure(*ssl, authority.Url(kPath));
    EXPECT_TRUE(failure.contains(QStringLiteral(", não suporta LT_SSLv2")))
        << failure.toStdString();
    // Checked before the next send, which does connect. The protocol is refused before a socket is
    // opened, not during a handshake.
    EXPECT_EQ(authority.Connections(), 0);

    ssl->SSLType = LT_TLSv1_2; // the transport stays usable
    EXPECT_TRUE(SendFailure(*ssl, authority.Url(kPath)).isEmpty());
}

// The same façade meets two servers, one whose issuer it does not know and one with another
// certificate. In both cases the connection may open, but no request may be sent over it.
TEST(Transport, UntrustedOrMisnamedServerGetsNothing) {
    auto ssl = samples::MakeSsl();
    ssl->TimeOut = 60000; // reading the system's whole store is slow on a loaded machine
    {
        // The system's store lacks the test CA.
        FakeAuthority authority;
        authority.Answer(kPath, ScriptedAnswer{200, "<r/>"});
        // Without a CA file the check falls back to the system's store.
        ssl->ArquivoCA.clear();
        const QString failure = SendFailure(*ssl, authority.Url(kPath));
        // 60 is libcurl's code for a peer certificate that failed verification. The HTTP code
        // stays 0 because there was no answer.
        EXPECT_TRUE(failure.startsWith(QStringLiteral("O certificado do servidor 127.0.0.1:%1 não "
                                                      "é confiável ou é de outro endereço: nada "
                                                      "foi enviado.\r\nErro Interno: 60\r\n"
                                                      "Erro HTTP: 0\r\n")
                                           .arg(authority.Port())))
            << failure.toStdString();
        EXPECT_TRUE(authority.Requests().empty());
    }
    {
        FakeAuthority::Options options;
        options.CertPem = TestPki::Get().OtherServerCertPem;
        options.KeyPem = TestPki::Get().OtherServerKeyPem;
        FakeAuthority authority(options);
        authority.Answer(kPath, ScriptedAnswer{200, "<r/>"});
        // The test CA is known again, so what fails now is the certificate this server presents.
        ssl->ArquivoCA = TestPki::Get().CaPem;
        const QString failure = SendFailure(*ssl, authority.Url(kPath));
        EXPECT_TRUE(failure.startsWith(QStringLiteral("O certificado do servidor 127.0.0.1:%1 não "
                                                      "é confiável ou é de outro endereço")
                                           .arg(authority.Port())))
            << failure.toStdString();
        EXPECT_TRUE(authority.Requests().empty());
    }
}

TEST(Transport, StrictAuthorityNeedsTheClientCertificate) {
    FakeAuthority::Options options;
    // The authority now insists on a client certificate in the handshake.
    options.RequireClientCertificate = true;
    FakeAuthority authority(options);
    authority.Answer(kPath, ScriptedAnswer{200, "<r/>"});
    auto ssl = samples::MakeSsl();
    ssl->UseCertificateHTTP = false;
    // Only the fact of failure is checked, not its text. Under TLS 1.3 the client can finish its
    // side of the handshake before the refusal arrives, so the error may surface at different
    // steps.
    EXPECT_FALSE(SendFailure(*ssl, authority.Url(kPath)).isEmpty());
    EXPECT_TRUE(authority.Requests().empty());

    ssl->UseCertificateHTTP = true;
    EXPECT_TRUE(SendFailure(*ssl, authority.Url(kPath)).isEmpty());
    // The refused attempt left no request behind, so this one is the only one counted.
    ASSERT_EQ(authority.Requests().size(), 1u);
    EXPECT_EQ(authority.Requests().front().ClientCn,
              QStringLiteral("EMPRESA TESTE LTDA:11222333000181"));
}

TEST(Transport, UnreachableServerNamesCurlsCodeAndText) {
    auto ssl = samples::MakeSsl();
    // Stays in scope to the end of the test, so it is still there when the send tries its port.
    const qv::test::RefusingPort closed;
    const quint16 port = closed.Port();
    const QString url = QStringLiteral("https://127.0.0.1:%1/ws").arg(port);
    const QString failure = SendFailure(*ssl, url);
    // 7 is libcurl's code for a failed connection. The comparison stops after "Failed to connect"
    // because the rest of libcurl's text varies.
    EXPECT_TRUE(failure.startsWith(
        QStringLiteral("Não foi possível conectar ao servidor 127.0.0.1:%1.\r\nErro Interno: 7\r\n"
                       "Erro HTTP: 0\r\nURL: ")
            .arg(port) +
        url + QStringLiteral("\r\nFailed to connect")))
        << failure.toStdString();
    EXPECT_EQ(ssl->InternalErrorCode(), 7);
    EXPECT_EQ(ssl->HttpResultCode(), 0) << "no status line was read";
}

TEST(Transport, AnAnswerThatNeverComesIsATimeOut) {
    FakeAuthority authority;
    // The third value delays the answer by 5 s, well beyond the limit of 1 s set below.
    authority.Answer(kPath, ScriptedAnswer{200, "<r/>", std::chrono::seconds(5)});
    auto ssl = samples::MakeSsl();
    ssl->TimeOut = 1000;
    const QString failure = SendFailure(*ssl, authority.Url(kPath));
    // The limit is given in milliseconds and shown in seconds: 1000 becomes "1 s". 28 is libcurl's
    // code for a time-out.
    EXPECT_TRUE(failure.startsWith(QStringLiteral("O servidor 127.0.0.1:%1 não respondeu dentro "
                                                  "do tempo limite de 1 s.\r\nErro Interno: "
                                                  "28\r\n")
                                       .arg(authority.Port())))
        << failure.toStdString();
}

// TimeOut bounds the whole send, not each wait for a byte: an answer that
// trickles in, a byte well within the bound of the last, still ends at the
// bound, as a time-out.
TEST(Transport, AnAnswerThatTricklesInIsATimeOut) {
    FakeAuthority authority;
    // 40 bytes at 250 ms each take 10 s, so only about four of them can arrive before the limit of
    // 1 s.
    const QByteArray body(40, 'r');
    authority.Answer(
        kPath,
        ScriptedAnswer{200, body, {}, "text/xml", std::chrono::milliseconds(250)}); // 10 s in all
    auto ssl = samples::MakeSsl();
    ssl->TimeOut = 1000;
    QElapsedTimer waited;
    waited.start();
    const QString failure = SendFailure(*ssl, authority.Url(kPath));
    const qint64 elapsed = waited.elapsed();
    EXPECT_TRUE(failure.startsWith(QStringLiteral("O servidor 127.0.0.1:%1 não respondeu dentro "
                                                  "do tempo limite de 1 s.\r\nErro Interno: "
                                                  "28\r\n")
                                       .arg(authority.Port())))
        << failure.toStdString();
    // The lower bound leaves some room for timer rounding. The upper one is half of the full 10 s:
    // a slow machine still passes, a send that waited for the whole body does not.
    EXPECT_GE(elapsed, 900);
    EXPECT_LT(elapsed, 5000) << "the trickle held the send";
    EXPECT_EQ(ssl->InternalErrorCode(), 28);
}

// Whether a failed send provably never left: only when no byte of the
// request can have reached a server (nothing opened, no connection, the
// secure link refused); a request the server may have read, or one still
// running when the caller gave up, may have reached it.
TEST(Transport, OnlyASendThatNeverReachedTheServerSaysSo) {
    FakeAuthority authority;
    authority.Answer(kPath, ScriptedAnswer{200, "<r/>"});
    authority.Answer(QStringLiteral("/falha"), ScriptedAnswer{500, "<soap:Fault/>"});
    authority.Answer(QStringLiteral("/lento"),
                     ScriptedAnswer{200, "<r/>", std::chrono::seconds(5)});
    const qv::test::RefusingPort closed;
    const quint16 closedPort = closed.Port();
    // onWorker sends through TimeOutPorThread, and neverLeft is the answer expected of
    // RequestNeverLeft.
    struct Case {
        const char* what;
        QString url;
        QString caFile;
        bool onWorker;
        bool neverLeft;
    };
    const QString ca = TestPki::Get().CaPem;
    const QString closedUrl = QStringLiteral("https://127.0.0.1:%1/ws").arg(closedPort);
    // A fault or a missing answer is a failure too, but the request had arrived, so the answer
    // must be false. It is true only where the send stopped earlier: at the server's certificate,
    // at the connection, or at an address that is not https.
    const Case cases[] = {
        {"answered", authority.Url(kPath), ca, false, false},
        {"server fault", authority.Url(QStringLiteral("/falha")), ca, false, false},
        {"no answer in time", authority.Url(QStringLiteral("/lento")), ca, false, false},
        {"given up on the worker", authority.Url(QStringLiteral("/lento")), ca, true, false},
        {"untrusted server", authority.Url(kPath), TestPki::Get().OtherServerCertPem, false, true},
        {"connection refused", closedUrl, ca, false, true},
        {"connection refused on the worker", closedUrl, ca, true, true},
        {"address not https",
         QString(authority.Url(kPath)).replace(QStringLiteral("https:"), QStringLiteral("http:")),
         ca, false, true},
    };
    // Each case gets a new façade, so no open connection or earlier result carries over from the
    // case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto ssl = samples::MakeSsl();
        ssl->TimeOut = 1000;
        ssl->TimeOutPorThread = c.onWorker;
        ssl->ArquivoCA = c.caFile;
        // The text is ignored: the first case succeeds and the others fail, and only the flag
        // matters here.
        SendFailure(*ssl, c.url);
        EXPECT_EQ(ssl->RequestNeverLeft(), c.neverLeft);
    }
}

TEST(Transport, CertificateDownloadedFromAnAddressIsCached) {
    FakeAuthority authority;
    // The delay of zero is written out only to reach the content type after it.
    authority.Answer(QStringLiteral("/cert.pfx"),
                     ScriptedAnswer{200, TestPki::ReadFile(TestPki::Get().PfxA),
                                    std::chrono::milliseconds(0), "application/x-pkcs12"});
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache.pfx"));
    // The address with a file as its cache, as the settings give them.
    const auto configure = [&](TDFeSSL& ssl) {
        // The download is itself an HTTPS request, so the transport and the CA file have to be set
        // before the certificate is first asked for.
        ssl.SetSSLCryptLib(cryOpenSSL);
        ssl.SetSSLHttpLib(httpOpenSSL);
        ssl.ArquivoCA = TestPki::Get().CaPem;
        ssl.SetSenha(QString::fromLatin1(TestPki::Password));
        // The address goes first and the file second: a file set after an address leaves the
        // address in place and serves as its cache.
        ssl.SetURLPFX(authority.Url(QStringLiteral("/cert.pfx")));
        ssl.SetArquivoPFX(cache);
    };
    TDFeSSL ssl;
    configure(ssl);
    // Asking for the CNPJ sets off the whole chain: download, writing the cache file, loading with
    // the password.
    EXPECT_EQ(ssl.CertificateCnpj(), QLatin1String(TestPki::CnpjA));
    EXPECT_TRUE(ssl.UseCertificateHTTP); // switched off for the download only
    EXPECT_EQ(TestPki::ReadFile(cache), TestPki::ReadFile(TestPki::Get().PfxA));
    ASSERT_EQ(authority.Requests().size(), 1u);
    EXPECT_EQ(authority.Requests().front().RequestLine, QByteArray("GET /cert.pfx HTTP/1.1"));
    // No client certificate was presented, as it is the very thing being fetched.
    EXPECT_TRUE(authority.Requests().front().ClientCn.isEmpty());

    // A cached certificate valid for years more is used without a download.
    TDFeSSL again;
    configure(again);
    EXPECT_EQ(again.CertificateCnpj(), QLatin1String(TestPki::CnpjA));
    // The count still stands at 1 after a second façade has loaded the certificate, so it came
    // from the cache file.
    EXPECT_EQ(authority.Requests().size(), 1u);
}
