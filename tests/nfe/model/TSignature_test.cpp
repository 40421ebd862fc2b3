/*
 * Covers two producers of XML signature blocks and the text helpers used around signing.
 * TSignature writes a Signature element from its fields into its own generator and reports
 * problems through the result of WriteXml and the alert list, while SignatureTemplate returns a
 * block whose digest, signature value and certificate are still empty. No cryptography runs here;
 * the values are short placeholders and the output is compared as text. The helpers find the Id to
 * be signed, cut an element out of a larger text and detect a signature already present.
 */
#include "nfe/model/EQvDFeException.h"
#include "nfe/model/SignatureRoutines.h"
#include "nfe/model/TSignature.h"

#include <gtest/gtest.h>

using namespace qv::nfe;

namespace {

TEST(TSignatureTest, WritesTheEnvelopedRsaSha1Element) {
    TSignature s;
    // The field holds the complete reference, # included. SignatureTemplate differs: it takes a
    // bare ID1 and adds the # itself.
    s.URI = QStringLiteral("#NFe35240311222333000181550010000000011123456785");
    s.DigestValue = QStringLiteral("dg==");
    s.SignatureValue = QStringLiteral("sv==");
    s.X509Certificate = QStringLiteral("MIIC");
    EXPECT_TRUE(s.WriteXml());
    EXPECT_EQ(
        s.Gerador.ArquivoFormatoXML.toStdString(),
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
        "<Reference URI=\"#NFe35240311222333000181550010000000011123456785\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
        "<DigestValue>dg==</DigestValue></Reference></SignedInfo>"
        "<SignatureValue>sv==</SignatureValue>"
        "<KeyInfo><X509Data><X509Certificate>MIIC</X509Certificate></X509Data></KeyInfo></"
        "Signature>");
    EXPECT_EQ(s.Gerador.Opcoes.IndentLevel, 0);

    // Written again from scratch, not appended.
    EXPECT_TRUE(s.WriteXml());
    // The space in the search text keeps SignatureMethod and SignatureValue from being counted.
    EXPECT_EQ(s.Gerador.ArquivoFormatoXML.count(QLatin1String("<Signature ")), 1);
}

TEST(TSignatureTest, EmptyValuesAndLongCertificate) {
    TSignature empty;
    // Unset values are no error: their elements are written empty and the result stays true.
    EXPECT_TRUE(empty.WriteXml());
    EXPECT_TRUE(
        empty.Gerador.ArquivoFormatoXML.contains(QLatin1String("<DigestValue></DigestValue>")));
    EXPECT_TRUE(empty.Gerador.ArquivoFormatoXML.contains(
        QLatin1String("<X509Certificate></X509Certificate>")));

    TSignature copy;
    TSignature source;
    source.X509Certificate = QString(1500, QLatin1Char('A'));
    source.URI = QStringLiteral("#x");
    copy.Assign(source);
    // A certificate of 1500 characters is over the accepted length. The result turns false, yet
    // the text is still written in full, so a caller has to check the result and cannot judge by
    // the output.
    EXPECT_FALSE(copy.WriteXml());
    EXPECT_TRUE(copy.Gerador.ArquivoFormatoXML.contains(source.X509Certificate));
    EXPECT_EQ(copy.URI, QStringLiteral("#x"));

    // A later writing with a certificate that fits is judged on its own.
    copy.X509Certificate = QStringLiteral("MIIC");
    EXPECT_TRUE(copy.WriteXml());
    EXPECT_TRUE(copy.Gerador.ListaDeAlertas.isEmpty());
}

TEST(SignatureRoutinesTest, TemplateByDigest) {
    // The extra attribute text is inserted as it is, so it must bring its own leading space. The
    // true flag puts an empty X509Data into KeyInfo; with false, as below, KeyInfo stays empty.
    const QString sha1 =
        SignatureTemplate(QStringLiteral("ID1"), true, QStringLiteral(" Id=\"s\""), dgstSHA1);
    // Empty elements end in a space and a slash here but without the space in TSignature, so the
    // two outputs are not interchangeable as plain text.
    EXPECT_EQ(
        sha1.toStdString(),
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"s\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" />"
        "<Reference URI=\"#ID1\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" /></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\" />"
        "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
        "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>");

    const QString sha256 = SignatureTemplate(QString(), false, QString(), dgstSHA256);
    EXPECT_TRUE(sha256.contains(QLatin1String(
        "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\" />")));
    EXPECT_TRUE(sha256.contains(
        QLatin1String("<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\" />")));
    // With no Id the reference is empty and not a lone #; in XML signatures an empty URI means the
    // whole containing document.
    EXPECT_TRUE(sha256.contains(QLatin1String("<Reference URI=\"\">")));
    EXPECT_TRUE(sha256.contains(QLatin1String("<KeyInfo></KeyInfo>")));

    const QString sha512 = SignatureTemplate(QString(), false, QString(), dgstSHA512);
    EXPECT_TRUE(sha512.contains(QLatin1String("#rsa-sha512")));
    EXPECT_TRUE(sha512.contains(QLatin1String("xmlenc#sha512")));
    // MD5 has no signature method of its own here and gets the SHA-1 one.
    EXPECT_TRUE(SignatureTemplate(QString(), false, QString(), dgstMD5)
                    .contains(QLatin1String("#rsa-sha1")));
}

TEST(SignatureRoutinesTest, ExtractsTheUri) {
    const QString xml =
        QStringLiteral("<NFe><infNFe versao=\"4.00\" Id=\"NFe3524\"><ide/></infNFe></NFe>");
    // Id is found although versao stands before it, and the value comes back without a #.
    EXPECT_EQ(ExtractSignatureUri(xml, QStringLiteral("infNFe")), QStringLiteral("NFe3524"));
    // Called without an element name; a text that has no Id gives an empty result and no
    // exception.
    EXPECT_EQ(ExtractSignatureUri(QStringLiteral("<a b=\"1\"/>")), QString());
    // The element to be signed is missing: no other element's Id stands in.
    EXPECT_EQ(ExtractSignatureUri(xml, QStringLiteral("infEvento")), QString());
    // An Id whose closing quote is missing throws, unlike an absent Id, because the end of the
    // value cannot be found.
    try {
        ExtractSignatureUri(QStringLiteral("<infNFe Id=\"NFe3524>"));
        FAIL() << "no exception";
    } catch (const EQvDFeException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Não encontrei inicio do URI: aspas final"));
    }
}

TEST(SignatureRoutinesTest, ElementWithNamespaceAndSignatureTest) {
    const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
    const QString decl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // The declaration is kept and the wrapper x is dropped. The element already has a namespace,
    // so ns is not applied.
    EXPECT_EQ(
        ExtractElementWithNamespace(decl + QStringLiteral("<x><NFe xmlns=\"a\"><b/></NFe></x>"),
                                    QStringLiteral("NFe"), ns),
        decl + QStringLiteral("<NFe xmlns=\"a\"><b/></NFe>"));
    // The name matches in any letter case and is written back in the spelling asked for. There is
    // no namespace, so ns is added, and no declaration appears because the input had none.
    EXPECT_EQ(ExtractElementWithNamespace(QStringLiteral("<x><nfe><b/></nfe></x>"),
                                          QStringLiteral("NFe"), ns),
              QStringLiteral("<NFe xmlns=\"") + ns + QStringLiteral("\"><b/></NFe>"));
    EXPECT_EQ(ExtractElementWithNamespace(QStringLiteral("<x/>"), QStringLiteral("NFe"), ns),
              QString());
    // The search ignores letter case and accepts attributes after the name.
    EXPECT_TRUE(HasSignature(QStringLiteral("<a><SIGNATURE xmlns=\"x\"/></a>")));
    EXPECT_FALSE(HasSignature(QStringLiteral("<a/>")));
}

} // namespace
