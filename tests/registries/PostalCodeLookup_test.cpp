// Reading the postal-code service's answer, against a stub on 127.0.0.1.
#include "registries/PostalCodeLookup.h"
#include "tests/registries/HttpStub.h"

#include <gtest/gtest.h>

using qv::PostalAddress;
using qv::PostalCodeLookup;

namespace {

// The towns of the answers below, as the program's municipality list has
// them.
QString KnownTown(const QString& uf, const QString& ibge) {
    // Both the state and the code must match, so "RS" with "2111300" finds nothing. The null
    // string at the end is how the lookup learns that a code is no town: the PE code "2699999"
    // further below is refused on that answer alone.
    if (uf == QLatin1String("MA") && ibge == QLatin1String("2111300"))
        return QStringLiteral("SAO LUIS");
    if (uf == QLatin1String("RS") && ibge == QLatin1String("4323804"))
        return QStringLiteral("XANGRI-LA");
    return QString();
}

// The field reader is called on plain text, with no server involved. QString's == treats null and
// empty alike, so the comparisons with QString() say that no text came back, not which of the two
// it was.
TEST(PostalCodeLookup, ReadsFlatJsonValues) {
    // The street has a space between the colon and its opening quote and the other keys have none:
    // both spellings must be read. The code is a bare number, for the check on text values.
    const QString json = QStringLiteral(
        R"({"cep":"65010-000","logradouro": "Rua A","bairro":"Centro","uf":"MA","ibge":2111300})");
    EXPECT_EQ(PostalCodeLookup::ExtrairCampoJson(json, QStringLiteral("logradouro")),
              QStringLiteral("Rua A"));
    EXPECT_EQ(PostalCodeLookup::ExtrairCampoJson(json, QStringLiteral("bairro")),
              QStringLiteral("Centro"));
    EXPECT_EQ(PostalCodeLookup::ExtrairCampoJson(json, QStringLiteral("localidade")), QString());
    EXPECT_EQ(PostalCodeLookup::ExtrairCampoJson(json, QStringLiteral("ibge")), QString())
        << "not a text";
    // The raw literal ends right after MA, so the value starts but has no end. The reader must
    // give up there and not hand back the half it has seen.
    EXPECT_EQ(
        PostalCodeLookup::ExtrairCampoJson(QStringLiteral(R"({"uf":"MA)"), QStringLiteral("uf")),
        QString())
        << "no closing quote";
    EXPECT_EQ(PostalCodeLookup::ExtrairCampoJson(
                  QStringLiteral(R"({"logradouro":"Rua \u00c1GUA \"A\\B\""})"),
                  QStringLiteral("logradouro")),
              QStringLiteral("Rua ÁGUA \"A\\B\""))
        << "escapes are decoded";
}

TEST(PostalCodeLookup, SendsOnlyTheDigitsAndTakesAMissingKeyAsEmpty) {
    // A raw literal does not decode \xC3\xA3, so the two UTF-8 bytes of "ã" stand in ordinary
    // literals between the raw ones, and the compiler joins them all. The body leaves out "bairro"
    // and "localidade" on purpose.
    qv::test::HttpStub stub(R"({"logradouro": "Rua S)"
                            "\xC3\xA3"
                            R"(o Pantale)"
                            "\xC3\xA3"
                            R"(o", "uf": "MA", "ibge": "2111300"})");
    PostalAddress address;
    QString failure;
    // The code is typed with blanks around the dash; the path checked next must carry just
    // 65010000. ASSERT stops the test here, because the fields mean nothing after a failed lookup.
    ASSERT_TRUE(PostalCodeLookup(stub.host(), KnownTown)
                    .ConsultarCep(QStringLiteral("65010 - 000"), address, failure))
        << failure.toStdString();
    // Comparing the whole list also shows that one lookup makes exactly one request.
    EXPECT_EQ(stub.requests(), QStringList{QStringLiteral("GET /ws/65010000/json/ HTTP/1.1")});
    EXPECT_EQ(address.logradouro, QStringLiteral("Rua São Pantaleão"));
    EXPECT_EQ(address.bairro, QString());
    EXPECT_EQ(address.uf, QStringLiteral("MA"));
    EXPECT_EQ(address.ibge, QStringLiteral("2111300"));
    // The answer has no "localidade", so this name can only come from KnownTown, asked with "MA"
    // and "2111300".
    EXPECT_EQ(address.cidade, QStringLiteral("SAO LUIS")) << "the town as the list names it";
}

TEST(PostalCodeLookup, UnknownCodeAndUnreachableServiceFail) {
    qv::test::HttpStub stub(R"({"erro": true})");
    PostalAddress address;
    QString failure;
    EXPECT_FALSE(PostalCodeLookup(stub.host(), KnownTown)
                     .ConsultarCep(QStringLiteral("99999999"), address, failure));
    // The whole text is compared: a code the service does not know is an answer, so it goes
    // without the "Erro ao consultar CEP: " that opens the failures of the service itself.
    EXPECT_EQ(failure, QStringLiteral("CEP não encontrado"));

    // The host is copied while the stub is still up, because the second lookup has to go to the
    // same place after the stub has stopped.
    const QString host = stub.host();
    stub.stop();
    EXPECT_FALSE(PostalCodeLookup(host, KnownTown)
                     .ConsultarCep(QStringLiteral("65010000"), address, failure));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Erro ao consultar CEP: ")))
        << failure.toStdString();
    // The prefix alone would tell the clerk nothing, so some cause must follow it.
    EXPECT_GT(failure.size(), QStringLiteral("Erro ao consultar CEP: ").size());
    // Both failed lookups were given the same address, so this covers the two of them.
    EXPECT_TRUE(address.logradouro.isEmpty() && address.uf.isEmpty());
}

TEST(PostalCodeLookup, AServiceHostIsAskedOverHttps) {
    EXPECT_EQ(
        PostalCodeLookup::RequestUrl(QStringLiteral("viacep.com.br"), QStringLiteral("65010000")),
        QUrl(QStringLiteral("https://viacep.com.br/ws/65010000/json/")));
    // A plain server behind a bare host never sees the request: the lookup
    // opens TLS, fails, and fills nothing.
    qv::test::HttpStub stub(R"({"logradouro": "Rua A", "uf": "MA"})");
    PostalAddress address;
    QString failure;
    // The last argument is the time bound in milliseconds. A plain server never completes a TLS
    // handshake, so a bound shorter than the default keeps the test from waiting 15 s.
    EXPECT_FALSE(PostalCodeLookup(stub.address(), KnownTown, 5000)
                     .ConsultarCep(QStringLiteral("65010000"), address, failure));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Erro ao consultar CEP: ")))
        << failure.toStdString();
    EXPECT_TRUE(stub.requests().isEmpty());
    EXPECT_TRUE(address.logradouro.isEmpty() && address.uf.isEmpty());
}

// A server that holds the window (a byte now and then, or nothing after the
// head), floods it, or answers with something that is not the service's
// JSON: the lookup gives up within its bounds, fills nothing, and says why
// in Portuguese.
TEST(PostalCodeLookup, AHostileServerIsCutOffAndSaidSo) {
    // Sent one byte every 20 ms, these 55 bytes need about 1.1 s, just past the bound of 1000 ms
    // used below. No single gap is long, so only a bound on the whole exchange catches it. A
    // shorter body could arrive in time and spoil the first case.
    const QByteArray address = R"({"logradouro": "Rua A", "bairro": "Centro", "uf": "MA"})";
    // The text names the bound in seconds, so the "1 s" here and the 1000 given to the lookup
    // below must change together.
    const QString late =
        QStringLiteral("Erro ao consultar CEP: o serviço não respondeu a tempo (1 s)");
    const QString large = QStringLiteral(
        "Erro ao consultar CEP: a resposta do serviço passa do tamanho máximo (64 KB)");
    // This text names no key. It is for answers that are not a JSON object or hold none of the
    // address keys; an object with some of them gets the text that names the key at fault, tested
    // further below.
    const QString other =
        QStringLiteral("Erro ao consultar CEP: a resposta do serviço não é um endereço");
    using Reply = qv::test::HttpStub::Reply;
    // The 20 MB reply announces no length, so its size shows only as the bytes arrive. The one
    // with a length puts 102,400 spaces before the address, over the 65,536 of the bound; blanks
    // before a JSON value are legal, so size is the sole reason to refuse it.
    const struct {
        const char* what;
        Reply reply;
        QString failure;
    } cases[] = {
        {"a byte every 20 ms", Reply{address, "application/json", true, 20}, late},
        {"nothing after the head", Reply{address, "application/json", true, 600000}, late},
        {"20 MB without a length", Reply{QByteArray(20 << 20, 'a'), "application/json", false},
         large},
        {"a length past the bound", Reply{QByteArray(100 << 10, ' ') + address}, large},
        {"a captive portal's page",
         Reply{"<html><body><form>Entre para navegar</form></body></html>", "text/html"}, other},
        {"JSON of another kind", Reply{R"({"status": "ok", "count": 1})"}, other},
        {"a JSON list", Reply{R"(["Rua A"])"}, other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qv::test::HttpStub stub(c.reply);
        PostalAddress address;
        QString failure;
        // A bound of 1000 ms keeps the two slow cases to about a second each, where the default
        // would take 15 s.
        EXPECT_FALSE(PostalCodeLookup(stub.host(), KnownTown, 1000)
                         .ConsultarCep(QStringLiteral("65010000"), address, failure));
        // Compared as std::string so that a mismatch prints as readable text.
        EXPECT_EQ(failure.toStdString(), c.failure.toStdString());
        EXPECT_TRUE(address.logradouro.isEmpty() && address.bairro.isEmpty() &&
                    address.uf.isEmpty());
    }
}

TEST(PostalCodeLookup, NotFoundAsTextOrTruthAndEscapesDecoded) {
    // The mark for an unknown code may come as the text "true" or as the boolean; both must lead
    // to the same message.
    for (const QByteArray& unknown :
         {QByteArray(R"({"erro": "true"})"), QByteArray(R"({"erro":true})")}) {
        qv::test::HttpStub stub(unknown);
        PostalAddress address;
        QString failure;
        EXPECT_FALSE(PostalCodeLookup(stub.host(), KnownTown)
                         .ConsultarCep(QStringLiteral("99999999"), address, failure));
        EXPECT_EQ(failure, QStringLiteral("CEP não encontrado"));
    }
    qv::test::HttpStub stub(R"({"logradouro": "Rua \u00c1gua Fria", "localidade": )"
                            R"("S\u00e3o Lu\u00eds", "uf": "MA", "ibge": "2111300"})");
    PostalAddress address;
    QString failure;
    ASSERT_TRUE(PostalCodeLookup(stub.host(), KnownTown)
                    .ConsultarCep(QStringLiteral("65010000"), address, failure));
    EXPECT_EQ(address.logradouro, QStringLiteral("Rua Água Fria"));
    // This field keeps the service's own spelling, accents included, while "cidade" carries the
    // list's "SAO LUIS".
    EXPECT_EQ(address.localidade, QStringLiteral("São Luís"));
}

// An answer is an address only when its keys have the service's types and
// plausible sizes; anything else fills nothing and names the key.
TEST(PostalCodeLookup, AnImplausibleAddressIsRefusedNamingTheKey) {
    // A state and a code that belong together. Cases that spoil another key add this pair, so the
    // key they name is the only one at fault.
    const QByteArray place = R"("uf": "MA", "ibge": "2111300")";
    // The first case lacks both the state and the code and expects "uf", so the state is reported
    // before the code. A null street is refused although an empty one is accepted below. The bell,
    // the line break and the override are JSON escapes here, so the check must look at the decoded
    // text. "2111300" is a real entry of KnownTown, but under MA, not RS. One letter fewer than
    // 151 passes, as the next test shows.
    const struct {
        const char* what;
        QByteArray body;
        const char* key;
    } cases[] = {
        {"only an empty street", R"({"logradouro": ""})", "uf"},
        {"a null street", R"({"logradouro": null, )" + place + "}", "logradouro"},
        {"a false state", R"({"logradouro": "Rua A", "uf": false, "ibge": "2111300"})", "uf"},
        {"a numeric IBGE code", R"({"uf": "MA", "ibge": 2111300})", "ibge"},
        {"an object as district", R"({"bairro": {"a": 1}, )" + place + "}", "bairro"},
        {"a bell in the district", R"({"bairro": "Centro\u0007", )" + place + "}", "bairro"},
        {"a line break in the locality", R"({"localidade": "S\nL", )" + place + "}", "localidade"},
        {"a right-to-left override", R"({"logradouro": "Rua \u202e A", )" + place + "}",
         "logradouro"},
        {"a street of 151 letters",
         R"({"logradouro": ")" + QByteArray(151, 'A') + R"(", )" + place + "}", "logradouro"},
        {"a state of 3,000 letters",
         R"({"uf": ")" + QByteArray(3000, 'M') + R"(", "ibge": "2111300"})", "uf"},
        {"a state that does not exist", R"({"uf": "XX", "ibge": "2111300"})", "uf"},
        {"a state in small letters", R"({"uf": "ma", "ibge": "2111300"})", "uf"},
        {"no state", R"({"localidade": "S\u00e3o Lu\u00eds", "ibge": "2111300"})", "uf"},
        {"an IBGE code of 6 digits", R"({"uf": "MA", "ibge": "211130"})", "ibge"},
        {"an IBGE code with a letter", R"({"uf": "MA", "ibge": "21113O0"})", "ibge"},
        {"an IBGE code of another state", R"({"uf": "RS", "ibge": "2111300"})", "ibge"},
        {"no IBGE code", R"({"logradouro": "Rua A", "uf": "MA"})", "ibge"},
        {"a code of the state's digits that is no town",
         R"({"localidade": "Recife", "uf": "PE", "ibge": "2699999"})", "ibge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qv::test::HttpStub stub(c.body);
        PostalAddress address;
        QString failure;
        EXPECT_FALSE(PostalCodeLookup(stub.host(), KnownTown)
                         .ConsultarCep(QStringLiteral("65010000"), address, failure));
        // The key is put into the expected text, so a refusal for the wrong reason fails the case
        // even though the lookup did refuse.
        EXPECT_EQ(failure.toStdString(),
                  QStringLiteral("Erro ao consultar CEP: a resposta do serviço não é um endereço "
                                 "válido (campo \"%1\")")
                      .arg(QLatin1String(c.key))
                      .toStdString());
        // Several bodies hold good values beside the bad one, such as "MA" with a numeric code.
        // Even those must stay out of the address: it is filled whole or not at all.
        EXPECT_TRUE(address.logradouro.isEmpty() && address.bairro.isEmpty() &&
                    address.localidade.isEmpty() && address.uf.isEmpty() &&
                    address.ibge.isEmpty() && address.cidade.isEmpty());
    }
}

// A town with a single postal code has no street or district; the longest
// street taken is 150 letters.
TEST(PostalCodeLookup, ATownWideCodeAndALongStreetAreAddresses) {
    // The first body has its street and district present but empty; the second has 150 letters of
    // street and no district or locality key. Only the state and the code are needed in both.
    for (const QByteArray& body :
         {QByteArray(R"({"cep": "95625-000", "logradouro": "", "bairro": "", )"
                     R"("localidade": "Xangri-l\u00e1", "uf": "RS", "ibge": "4323804"})"),
          R"({"logradouro": ")" + QByteArray(150, 'A') + R"(", "uf": "RS", "ibge": "4323804"})"}) {
        qv::test::HttpStub stub(body);
        PostalAddress address;
        QString failure;
        ASSERT_TRUE(PostalCodeLookup(stub.host(), KnownTown)
                        .ConsultarCep(QStringLiteral("95625000"), address, failure))
            << failure.toStdString();
        EXPECT_EQ(address.uf, QStringLiteral("RS"));
        EXPECT_EQ(address.ibge, QStringLiteral("4323804"));
    }
}

// Qt's network texts are English: the clerk reads the cause in Portuguese.
TEST(PostalCodeLookup, NetworkFailuresAreToldInPortuguese) {
    PostalAddress address;
    QString failure;
    // Qt's network classes do not speak gopher, so the request fails on its scheme. The message
    // repeats that scheme, which shows the clerk what is wrong in the configured host.
    EXPECT_FALSE(PostalCodeLookup(QStringLiteral("gopher://127.0.0.1:9"), KnownTown, 2000)
                     .ConsultarCep(QStringLiteral("65010000"), address, failure));
    EXPECT_EQ(
        failure.toStdString(),
        "Erro ao consultar CEP: o endereço do serviço usa um protocolo desconhecido (gopher)");

    // A server that speaks something other than HTTP.
    QTcpServer garbage;
    // Port 0 lets the system pick a free port. The server must be listening before its number is
    // read for the host below.
    ASSERT_TRUE(garbage.listen(QHostAddress::LocalHost, 0));
    // The server lives in the test's own thread, so this runs only while ConsultarCep turns an
    // event loop. A lookup that blocked the thread would never get this reply.
    QObject::connect(&garbage, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = garbage.nextPendingConnection();
        s->write("SSH-2.0-OpenSSH_9.2\r\n\r\n\r\n");
        s->disconnectFromHost();
    });
    EXPECT_FALSE(PostalCodeLookup(QStringLiteral("http://127.0.0.1:%1").arg(garbage.serverPort()),
                                  KnownTown, 2000)
                     .ConsultarCep(QStringLiteral("65010000"), address, failure));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Erro ao consultar CEP: ")))
        << failure.toStdString();
    // The first letters of "error" and "unknown" are left out so that both the capital and the
    // small form are caught. "Erro ao" and "(erro 299)" do not contain "rror", so the Portuguese
    // text passes.
    for (const char* english : {"rror", "nknown", "server", "host", "connection", "reply"})
        EXPECT_FALSE(failure.contains(QLatin1String(english))) << failure.toStdString();
}

// A failure that Qt names with no case of ours (a body announced as gzip
// that does not unpack, the link kept open) still reads in Portuguese, with
// Qt's number for support.
TEST(PostalCodeLookup, AFailureWithNoCaseOfItsOwnIsToldInPortuguese) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = server.nextPendingConnection();
        // The socket is also the context of the connection, so the handler goes when the socket
        // does. The reply waits for the request to come in, unlike the server above, which writes
        // at once.
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
            s->readAll();
            // The five bytes match the announced length, so the body is complete and the fault
            // lies only in its content: "abcde" has no gzip header.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                     "Content-Encoding: gzip\r\nContent-Length: 5\r\n\r\nabcde");
        });
    });
    PostalAddress address;
    QString failure;
    EXPECT_FALSE(PostalCodeLookup(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()),
                                  KnownTown, 5000)
                     .ConsultarCep(QStringLiteral("65010000"), address, failure));
    // 299 is QNetworkReply::UnknownContentError. The number is part of the text, so a change in
    // how the lookup maps Qt's errors shows here.
    EXPECT_EQ(failure.toStdString(),
              "Erro ao consultar CEP: falha de comunicação com o serviço (erro 299)");
}

// The window waits with the lookup: without a bound of its own the clerk
// waits 15 s at most for a service that does not answer. The bound kept is
// the one the service's answers are cut at (the hostile servers above).
TEST(PostalCodeLookup, TheDefaultBoundIsFifteenSeconds) {
    // Both ways to build a lookup without a bound are checked, with and without a host. Nothing is
    // requested, so the test takes no time.
    EXPECT_EQ(PostalCodeLookup(KnownTown).timeoutMs(), 15000);
    EXPECT_EQ(PostalCodeLookup(QStringLiteral("http://127.0.0.1:9"), KnownTown).timeoutMs(), 15000);
}

} // namespace
