// Signing the three kinds of documents with libxml2, checked by xmlsec1 on
// its own; schema validation; and the signature check.
#include "nfe/model/EQvDFeException.h"
#include "nfe/model/SignatureAlgorithms.h"
#include "nfe/model/SignatureRoutines.h"
#include "nfe/services/security/TDFeSSL.h"
#include "tests/nfe/services/security/SecuritySamples.h"
#include "tests/support/nfe/AuthorityChecks.h"
#include "tests/support/nfe/TestPki.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::nfe;
namespace AuthorityChecks = qv::test::AuthorityChecks;
using qv::test::TestPki;

namespace {

// Returns the text between the first <tag> and the closing tag after it, or an empty string if the
// opening tag is absent. The opening tag is matched together with its ">", so an element with
// attributes is not found. For "<a>12</a>" and "a" the start is 0 and the end 5, and mid(3, 2)
// gives "12".
QString Between(const QString& xml, const QString& tag) {
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const int at = xml.indexOf(open);
    if (at < 0)
        return QString();
    // The search starts at the opening tag, so an earlier closing tag cannot be taken.
    const int end = xml.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), at);
    return xml.mid(at + open.size(), end - at - open.size());
}

QString SchemaFile(const char* name) {
    return AuthorityChecks::SchemasFolder() + QStringLiteral("/PL_009_V4/") + QLatin1String(name);
}

} // namespace

TEST(XmlSigner, EveryDocumentKindVerifiesWithXmlSec) {
    struct Case {
        QString xml;
        const char* doc;
        const char* inf;
        const char* idElement; // as xmlsec1 names it
    };
    // The NFe appears twice because xmlsec1 is told which element holds the Id, once by its bare
    // name and once with its namespace; both must work.
    const Case cases[] = {
        {samples::NFeXml(), "NFe", "infNFe", "infNFe"},
        {samples::NFeXml(), "NFe", "infNFe", "http://www.portalfiscal.inf.br/nfe:infNFe"},
        {samples::kVoidingXml, "inutNFe", "infInut", "infInut"},
        {samples::kEventXml, "evento", "infEvento", "infEvento"},
    };
    auto ssl = samples::MakeSsl();
    for (const TSSLDgst digest : {dgstSHA1, dgstSHA256}) {
        // One façade signs everything, so a changed digest has to take effect on the next signing.
        ssl->SSLDgst = digest;
        for (const Case& c : cases) {
            const QString signedXml =
                ssl->SignXml(c.xml, QLatin1String(c.doc), QLatin1String(c.inf));
            // An empty result means that xmlsec1 accepted the signature; otherwise the text is its
            // complaint.
            const QString check = samples::XmlSecVerify(signedXml, QLatin1String(c.idElement));
            EXPECT_TRUE(check.isEmpty()) << c.doc << " " << EnumName(digest).toStdString() << "\n"
                                         << check.toStdString();
            // The signature is the last child of the document element, over
            // the Id of the signed element.
            const QString id = ExtractSignatureUri(c.xml, QLatin1String(c.inf));
            EXPECT_TRUE(signedXml.contains(QStringLiteral("<Reference URI=\"#") + id +
                                           QStringLiteral("\">")));
            EXPECT_TRUE(signedXml.contains(QStringLiteral("</Signature></") + QLatin1String(c.doc) +
                                           QLatin1Char('>')));
            // The digest setting also selects the signature algorithm: the RSA-SHA256 identifier
            // appears with SHA-256 and is absent with SHA-1.
            EXPECT_EQ(signedXml.contains(SignatureAlgorithms::kRsaSha256), digest == dgstSHA256);
        }
    }
}

TEST(XmlSigner, SigningAgainKeepsOneSignatureAndItsDigest) {
    auto ssl = samples::MakeSsl();
    const QString once =
        ssl->SignXml(samples::NFeXml(), QStringLiteral("NFe"), QStringLiteral("infNFe"));
    const QString twice = ssl->SignXml(once, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    // The blank after the name matters: without it SignatureMethod and SignatureValue would be
    // counted too.
    EXPECT_EQ(twice.count(QStringLiteral("<Signature ")), 1);
    // The digest covers infNFe, which lies outside the signature, so replacing the signature must
    // leave it the same.
    EXPECT_EQ(Between(twice, QStringLiteral("DigestValue")),
              Between(once, QStringLiteral("DigestValue")));
    EXPECT_EQ(Between(twice, QStringLiteral("X509Certificate")),
              ssl->CertificateData().CertificateBase64);
    EXPECT_FALSE(twice.contains(QLatin1Char('\n')));
}

TEST(XmlSigner, SignedNFeValidatesAgainstTheLayout) {
    auto ssl = samples::MakeSsl();
    const QString signedXml =
        ssl->SignXml(samples::NFeXml(), QStringLiteral("NFe"), QStringLiteral("infNFe"));
    QString message;
    EXPECT_TRUE(ssl->ValidateSchema(signedXml, SchemaFile("nfe_v4.00.xsd"), message))
        << message.toStdString();
    // Success leaves no text behind, so a caller may show the message whenever it is not empty.
    EXPECT_TRUE(message.isEmpty());

    // One message: code, " - ", text.
    QString broken = signedXml;
    // Both tags are renamed so that the document stays well-formed and fails only against the
    // schema.
    broken.replace(QStringLiteral("<natOp>"), QStringLiteral("<natOpX>"))
        .replace(QStringLiteral("</natOp>"), QStringLiteral("</natOpX>"));
    EXPECT_FALSE(ssl->ValidateSchema(broken, SchemaFile("nfe_v4.00.xsd"), message));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+ - .*natOpX")).match(message).hasMatch())
        << message.toStdString();

    QTemporaryDir dir;
    const QString badSchema = dir.filePath(QStringLiteral("ruim.xsd"));
    QFile file(badSchema);
    file.open(QIODevice::WriteOnly);
    // This is well-formed XML, but a top-level element needs a name, so it does not compile as a
    // schema. The fault is then reported as the schema's, not the document's.
    file.write(
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element/></xs:schema>");
    // Closing the file writes out what is buffered, before the validator opens it by path.
    file.close();
    EXPECT_FALSE(ssl->ValidateSchema(signedXml, badSchema, message));
    EXPECT_EQ(message, QStringLiteral("Erro: Schema inválido"));
}

TEST(XmlSigner, SignatureCheckFindsAlteredContent) {
    auto ssl = samples::MakeSsl();
    const QString signedXml =
        ssl->SignXml(samples::NFeXml(), QStringLiteral("NFe"), QStringLiteral("infNFe"));
    TDFeSSLXmlSignClass& signer = ssl->SSLXmlSignClass();
    QString message;
    // Names only the signed element and leaves the other names empty. The message is shared by
    // reference, so each check below reads the text of its own call.
    const auto check = [&](const QString& xml) {
        return signer.ValidarAssinatura(xml, message, QStringLiteral("infNFe"), QString(),
                                        QString(), QString(), QString());
    };
    EXPECT_TRUE(check(signedXml)) << message.toStdString();

    QString altered = signedXml;
    altered.replace(QStringLiteral("<xProd>ARMACAO 1</xProd>"),
                    QStringLiteral("<xProd>ARMACAO 9</xProd>"));
    // If the sample lost this product line, the replacement would do nothing and the check below
    // would run on an intact document.
    ASSERT_NE(altered, signedXml);
    EXPECT_FALSE(check(altered));
    EXPECT_EQ(message,
              QStringLiteral("DigestValue não confere. Conteúdo de \"infNFe\" foi alterado"));

    QString badValue = signedXml;
    const QString value = Between(signedXml, QStringLiteral("SignatureValue"));
    // Four base64 characters stand for three bytes, so the value keeps its length and still
    // decodes. The content and its digest are untouched, which leaves the signature itself as the
    // only mismatch, and that is reported without a message.
    badValue.replace(value, QStringLiteral("AAAA") + value.mid(4));
    EXPECT_FALSE(check(badValue));
    EXPECT_TRUE(message.isEmpty());

    // The check leaves the configured certificate to be loaded again.
    EXPECT_FALSE(ssl->CertificateLoaded());
    // The certificate comes back on demand from the settings, which the check has not disturbed.
    EXPECT_EQ(ssl->CertificateCnpj(), QLatin1String(TestPki::CnpjA));
}

TEST(XmlSigner, ALineBreakInsideTheSignedElementIsRefused) {
    auto ssl = samples::MakeSsl();
    const QString nfe = samples::NFeXml();
    // Returns the signed document or the text of the refusal, so both outcomes can be compared as
    // strings.
    const auto sign = [&](const QString& xml) {
        try {
            return ssl->SignXml(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        } catch (const EQvDFeException& e) {
            return e.Message();
        }
    };
    // The breaks go out of the signed text: had the digest been taken with
    // them, no verifier could match it.
    const QString item = QStringLiteral("<xProd>ARMACAO 1</xProd>");
    // Three ways in for a break: between elements, inside a text, and as the reference &#13;,
    // which the parser turns into a carriage return although the raw text shows none.
    for (const QString& inside :
         {QString(nfe).replace(QStringLiteral("<natOp>"), QStringLiteral("\n  <natOp>")),
          QString(nfe).replace(item, QStringLiteral("<xProd>ARMACAO\r\n1</xProd>")),
          QString(nfe).replace(item, QStringLiteral("<xProd>ARMACAO&#13;1</xProd>"))}) {
        ASSERT_NE(inside, nfe);
        EXPECT_EQ(sign(inside),
                  QStringLiteral("Erro: o conteúdo de \"infNFe\" tem quebra de linha, que a "
                                 "assinatura não admite; retire-a do documento antes de assinar"));
    }
    // Outside the signed element they change nothing that is signed.
    QString outside = nfe;
    // One break follows the declaration and one follows the closing infNFe tag, both outside what
    // the digest covers.
    outside.replace(QStringLiteral("?>"), QStringLiteral("?>\r\n"))
        .replace(QStringLiteral("</infNFe>"), QStringLiteral("</infNFe>\n"));
    const QString signedXml = sign(outside);
    EXPECT_TRUE(samples::XmlSecVerify(signedXml, QStringLiteral("infNFe")).isEmpty())
        << signedXml.left(300).toStdString();
    EXPECT_FALSE(signedXml.contains(QLatin1Char('\n')));
}

// With no element named, the reference has an empty URI, which in XML signatures means the whole
// document. The signature still goes in as the last child of the root.
TEST(XmlSigner, DocumentWithoutIdIsSignedWhole) {
    auto ssl = samples::MakeSsl();
    const QString signedXml =
        ssl->SignXml(QStringLiteral("<doc><a>1</a></doc>"), QString(), QString());
    EXPECT_TRUE(signedXml.contains(QStringLiteral("<Reference URI=\"\">")));
    EXPECT_TRUE(signedXml.endsWith(QStringLiteral("</Signature></doc>")));
    EXPECT_TRUE(samples::XmlSecVerify(signedXml, QStringLiteral("doc")).isEmpty());
}

TEST(XmlSigner, EntitiesNamingLocalFilesAreNotRead) {
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("segredo.txt"));
    QFile file(secret);
    file.open(QIODevice::WriteOnly);
    file.write("SEGREDO-DA-LOJA");
    file.close();
    // The document declares an entity whose content is the file just written. Expanding it would
    // put the file's text into xProd, and from there into the signed result.
    const QString xml = QStringLiteral("<!DOCTYPE NFe [<!ENTITY x SYSTEM \"file://") + secret +
                        QStringLiteral("\">]><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                       "<infNFe Id=\"NFe1\"><xProd>&x;</xProd></infNFe></NFe>");
    auto ssl = samples::MakeSsl();
    QString signedXml;
    // Either outcome is accepted: a refusal with the parser's message, or a signed text without
    // the file's content. After a refusal signedXml is still empty and passes the check below.
    try {
        signedXml = ssl->SignXml(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    } catch (const EQvDFeException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\""));
    }
    EXPECT_FALSE(signedXml.contains(QStringLiteral("SEGREDO")));
    QString message;
    // Validation parses the document by itself, so the entity is tried on that path too, and the
    // error text must not quote the file either.
    EXPECT_FALSE(ssl->ValidateSchema(xml, SchemaFile("nfe_v4.00.xsd"), message));
    EXPECT_FALSE(message.contains(QStringLiteral("SEGREDO")));
}
