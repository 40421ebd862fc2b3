// The link to the tax authority is HTTPS over TLS 1.2 or later, whatever an
// address of the services INI or the protocol setting says: an address
// that is not https, or an older protocol, is refused before any
// connection is opened.
#include "nfe/model/EQvDFeException.h"
#include "nfe/services/security/TDFeSSL.h"
#include "tests/nfe/services/security/SecuritySamples.h"
#include "tests/support/nfe/FakeAuthority.h"

#include <gtest/gtest.h>

using namespace qv::nfe;
using qv::test::FakeAuthority;
using qv::test::ScriptedAnswer;

namespace {

const QString kPath = QStringLiteral("/ws/NFeAutorizacao4.asmx");

QString SendFailure(TDFeSSL& ssl, const QString& url) {
    QString xml = QStringLiteral("<NFe>assinada</NFe>");
    try {
        ssl.Send(xml, url, QStringLiteral("urn:x"));
    } catch (const EQvDFeException& e) {
        return e.Message();
    }
    return QString();
}

TEST(SecureLink, AnAddressThatIsNotHttpsIsRefusedUnopened) {
    FakeAuthority authority;
    authority.Answer(kPath, ScriptedAnswer{200, "<r/>"});
    auto ssl = samples::MakeSsl();
    const QString hostAndPath = QStringLiteral("127.0.0.1:%1").arg(authority.Port()) + kPath;
    for (const QString& url : {QStringLiteral("http://") + hostAndPath,
                               QStringLiteral("HTTP://") + hostAndPath, hostAndPath}) {
        SCOPED_TRACE(url.toStdString());
        const QString failure = SendFailure(*ssl, url);
        // What went wrong is the first line, not that no answer came.
        EXPECT_TRUE(failure.startsWith(QStringLiteral("Endereço recusado: ") + url +
                                       QStringLiteral(". A comunicação com o webservice só é feita "
                                                      "por HTTPS.")))
            << failure.toStdString();
    }
    EXPECT_EQ(authority.Connections(), 0);

    // The same transport then sends to the https address.
    EXPECT_TRUE(SendFailure(*ssl, authority.Url(kPath)).isEmpty());
    EXPECT_EQ(authority.Requests().size(), 1u);
}

TEST(SecureLink, ProtocolsOlderThanTls12AreRefusedUnopened) {
    FakeAuthority authority;
    authority.Answer(kPath, ScriptedAnswer{200, "<r/>"});
    auto ssl = samples::MakeSsl();
    for (TSSLType type : {LT_SSLv3, LT_TLSv1, LT_TLSv1_1}) {
        SCOPED_TRACE(EnumName(type).toStdString());
        ssl->SSLType = type;
        const QString failure = SendFailure(*ssl, authority.Url(kPath));
        EXPECT_TRUE(failure.startsWith(QStringLiteral("Protocolo ") + EnumName(type) +
                                       QStringLiteral(" recusado: a comunicação com o webservice "
                                                      "exige TLS 1.2 ou superior.")))
            << failure.toStdString();
    }
    EXPECT_EQ(authority.Connections(), 0);

    for (TSSLType type : {LT_all, LT_TLSv1_2, LT_TLSv1_3}) {
        SCOPED_TRACE(EnumName(type).toStdString());
        ssl->SSLType = type;
        EXPECT_TRUE(SendFailure(*ssl, authority.Url(kPath)).isEmpty());
    }
}

} // namespace
