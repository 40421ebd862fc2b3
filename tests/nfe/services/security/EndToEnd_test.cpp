// Documents signed by the façade, sent in their SOAP envelopes to the fake
// authority's checking route: schema, signature (xmlsec) and NFC-e QR hash.
#include "nfe/model/EQvDFeException.h"
#include "nfe/model/SignatureRoutines.h"
#include "nfe/model/TNFeW.h"
#include "nfe/services/security/TDFeSSL.h"
#include "tests/nfe/services/security/SecuritySamples.h"
#include "tests/support/nfe/FakeAuthority.h"
#include "tests/support/nfe/TestPki.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace qv::nfe;
using qv::test::CheckSettings;
using qv::test::FakeAuthority;
using qv::test::ScriptedAnswer;
using qv::test::TestPki;

namespace {

const QString kRoute = QStringLiteral("/ws/recepcao");

// Wraps a message as the body of a SOAP 1.2 request. An XML declaration may stand only at the very
// start of a document, so the message's own is cut off, the +2 stepping over the closing ?>.
// Voidings and events travel in the same NFeAutorizacao4 wrapper, and the checking route still
// tells them apart by the message inside.
QString Envelope(const QString& message) {
    QString body = message;
    if (body.startsWith(QStringLiteral("<?xml")))
        body = body.mid(body.indexOf(QStringLiteral("?>")) + 2);
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
               "<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
               "NFeAutorizacao4\">") +
           body + QStringLiteral("</nfeDadosMsg></soap12:Body></soap12:Envelope>");
}

// Puts one signed document into a batch. It is joined as text and not parsed again, so what was
// signed reaches the authority unaltered; only the declaration goes, which lies outside the signed
// element.
QString Batch(const QString& signedNFe) {
    QString nfe = signedNFe;
    if (nfe.startsWith(QStringLiteral("<?xml")))
        nfe = nfe.mid(nfe.indexOf(QStringLiteral("?>")) + 2);
    return QStringLiteral("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                          "<idLote>1</idLote><indSinc>1</indSinc>") +
           nfe + QStringLiteral("</enviNFe>");
}

// What the checking route verifies against: the test PKI's authority for signatures and the CSC
// kept under token 1 for QR codes. The token must match the last part of the payload in NFCeXml.
CheckSettings Checks() {
    CheckSettings settings;
    settings.TrustedCaPem = TestPki::Get().CaPem;
    settings.CscByToken.insert(1, QStringLiteral("CSC0123456789ABCDEF0123456789ABC"));
    return settings;
}

// An NFC-e with its QR code (version 2, online) hashed with the given CSC.
QString NFCeXml(const QString& csc) {
    samples::UseStateTimeZones();
    TNFe nfce;
    samples::FillNFCe(nfce);
    TNFeW writer(nfce);
    writer.WriteXml();
    // The QR code contains the access key, which is taken from the written text, hence a first
    // WriteXml just to obtain it. The infNFe identifier is NFe followed by the key, and mid(3)
    // drops those three letters.
    const QString key =
        ExtractSignatureUri(writer.Gerador.ArquivoFormatoXML, QStringLiteral("infNFe")).mid(3);
    // The parts after the key are the QR version 2, the environment 2 and the token 1. The hash is
    // the SHA-1 of this payload with the CSC joined on without a separator, as 40 upper-case hex
    // digits. The CSC itself never enters the document, so a wrong one shows only as a different
    // hash.
    const QString payload = key + QStringLiteral("|2|2|1");
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash((payload + csc).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .toUpper());
    nfce.infNFeSupl.qrCode =
        QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=") + payload +
        QLatin1Char('|') + hash;
    nfce.infNFeSupl.urlChave =
        QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    // Written a second time, because the text of the first pass has no QR code. This must come
    // before signing; the supplement lies outside infNFe, so the signature does not cover it and
    // the hash is its own check.
    writer.WriteXml();
    return writer.Gerador.ArquivoFormatoXML;
}

} // namespace

TEST(EndToEnd, SignedDocumentsPassTheCheckingRoute) {
    FakeAuthority authority;
    authority.CheckRoute(kRoute, Checks(), ScriptedAnswer{200, "<retorno/>"});
    auto ssl = samples::MakeSsl();
    struct Case {
        QString message;
        const char* name;
        const char* schema;
    };
    // The messages are signed while this table is built, each on its own element: infNFe, infInut
    // or infEvento. For the event, evento is signed inside envEvento, so the name expected by the
    // route is that of the outer element. The NFC-e has to stay last, as the QR code count after
    // the loop looks at the latest request.
    const Case cases[] = {
        {Batch(ssl->SignXml(samples::NFeXml(), QStringLiteral("NFe"), QStringLiteral("infNFe"))),
         "enviNFe", "PL_009_V4/enviNFe_v4.00.xsd"},
        {ssl->SignXml(samples::kVoidingXml, QStringLiteral("inutNFe"), QStringLiteral("infInut")),
         "inutNFe", "PL_009_V4/inutNFe_v4.00.xsd"},
        {ssl->SignXml(samples::kEventXml, QStringLiteral("evento"), QStringLiteral("infEvento")),
         "envEvento", "PL_009_V4/envEvento_v1.00.xsd"},
        {Batch(ssl->SignXml(NFCeXml(Checks().CscByToken.value(1)), QStringLiteral("NFe"),
                            QStringLiteral("infNFe"))),
         "enviNFe", "PL_009_V4/enviNFe_v4.00.xsd"},
    };
    for (const Case& c : cases) {
        QString soap = Envelope(c.message);
        EXPECT_EQ(ssl->Send(soap, authority.Url(kRoute), QStringLiteral("urn:x")),
                  QStringLiteral("<retorno/>"));
        // Send has returned, so the last recorded request is the one of this case. Its report is
        // checked as well as the answer, to show that the intended schema was used and that a
        // signature was really found.
        const auto check = authority.Requests().back().Check;
        EXPECT_TRUE(check.Ok()) << c.name << ": "
                                << check.Problems.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(check.Message, QLatin1String(c.name));
        EXPECT_TRUE(check.Schema.endsWith(QLatin1String(c.schema))) << check.Schema.toStdString();
        EXPECT_EQ(check.Signatures, 1);
    }
    EXPECT_EQ(authority.Requests().back().Check.QrCodes, 1);
}

TEST(EndToEnd, CheckingRouteRefusesWhatIsWrong) {
    FakeAuthority authority;
    authority.CheckRoute(kRoute, Checks(), ScriptedAnswer{200, "<retorno/>"});
    auto ssl = samples::MakeSsl();
    const QString signedNFe =
        ssl->SignXml(samples::NFeXml(), QStringLiteral("NFe"), QStringLiteral("infNFe"));
    // The product name is changed after signing. The text still fits the schema but no longer
    // matches the digest. If the sample's product were renamed, this replacement would find
    // nothing and the case would fail for want of a refusal.
    QString altered = signedNFe;
    altered.replace(QStringLiteral("<xProd>ARMACAO 1</xProd>"),
                    QStringLiteral("<xProd>ARMACAO 9</xProd>"));
    QString unsignedNFe = samples::NFeXml();
    struct Case {
        QString message;
        const char* problem;
    };
    // Each message has one thing wrong. The NFC-e hashed with another CSC and the event without
    // its protocol are altered before signing, so their signatures hold and the refusal must come
    // from the QR hash or the schema.
    const Case cases[] = {
        {Batch(altered), "assinatura 1: inválida"},
        {Batch(unsignedNFe), "Signature"}, // the layout requires it
        {Batch(ssl->SignXml(NFCeXml(QStringLiteral("OUTRO-CSC")), QStringLiteral("NFe"),
                            QStringLiteral("infNFe"))),
         "hash do QR Code não confere"},
        {QStringLiteral(
             "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
             "<tpAmb>2</tpAmb><cUF>35</cUF></consStatServ>"),
         "xServ"},
        // The generic event envelope takes any details; the cancellation's own schema does not.
        {ssl->SignXml(
             QString(samples::kEventXml).remove(QStringLiteral("<nProt>135240000000001</nProt>")),
             QStringLiteral("evento"), QStringLiteral("infEvento")),
         "nProt"},
    };
    for (const Case& c : cases) {
        QString soap = Envelope(c.message);
        // Stays empty if Send does not throw, and the check for HTTP 500 then fails; a refusal
        // that never came cannot go unnoticed.
        QString failure;
        try {
            ssl->Send(soap, authority.Url(kRoute), QStringLiteral("urn:x"));
        } catch (const EQvDFeException& e) {
            failure = e.Message();
        }
        EXPECT_TRUE(failure.contains(QStringLiteral("Erro HTTP: 500"))) << c.problem;
        const QString problems = authority.Requests().back().Check.Problems.join(QLatin1Char('\n'));
        EXPECT_TRUE(problems.contains(QString::fromUtf8(c.problem)))
            << c.problem << ": " << problems.toStdString();
        // The route's reason must also reach the caller, within the exception's message. It
        // travels inside XML, hence the escaping; the present fragments have no character that it
        // changes, but one with < or & would need it.
        EXPECT_TRUE(failure.contains(QString::fromUtf8(c.problem).toHtmlEscaped()));
    }
}

// Inside this test the name Checks is the namespace alias declared below and hides the function of
// that name above.
TEST(EndToEnd, SchemasOfEveryMessageKind) {
    namespace Checks = qv::test::AuthorityChecks;
    const QString folder = Checks::SchemasFolder();
    // The generic envelope; the details are checked against their type's schema.
    EXPECT_EQ(Checks::SchemaFor(QStringLiteral("envEvento"), QStringLiteral("110110")),
              folder + QStringLiteral("/PL_009_V4/envEvento_v1.00.xsd"));
    // Some event types have an envelope schema in a folder of their own, so the type has to be
    // passed along with the message name.
    EXPECT_EQ(Checks::SchemaFor(QStringLiteral("envEvento"), QStringLiteral("110140")),
              folder + QStringLiteral("/Evento_EPEC_v1.00/envEPEC_v1.00.xsd"));
    EXPECT_EQ(Checks::SchemaFor(QStringLiteral("envEvento"), QStringLiteral("210200")),
              folder + QStringLiteral("/Evento_ManifDest_v1.00/envConfRecebto_v1.00.xsd"));
    EXPECT_EQ(Checks::SchemaFor(QStringLiteral("distDFeInt")),
              folder + QStringLiteral("/DistDFe_v1.01/distDFeInt_v1.01.xsd"));
    // A message with no schema gives an empty path, not an error.
    EXPECT_TRUE(Checks::SchemaFor(QStringLiteral("admCscNFCe")).isEmpty());
    // Confirms that the files are really on disk, which the path comparisons above do not. The
    // event type is passed for every name, though only envEvento is an event; an empty path would
    // fail here too.
    for (const char* message : {"NFe", "enviNFe", "nfeProc", "consStatServ", "consReciNFe",
                                "consSitNFe", "inutNFe", "envEvento", "distDFeInt"})
        EXPECT_TRUE(
            QFile::exists(Checks::SchemaFor(QLatin1String(message), QStringLiteral("110111"))))
            << message;
}
