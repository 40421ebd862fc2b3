// The security façade: its settings and strategy objects, digests, the
// document CNPJ check, and what it does around the signer.
#include "nfe/model/EQvDFeException.h"
#include "nfe/model/SignatureRoutines.h"
#include "nfe/services/security/TDFeSSL.h"
#include "tests/nfe/services/security/SecuritySamples.h"
#include "tests/support/nfe/TestPki.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace qv::nfe;
using qv::test::TestPki;

namespace {

// Runs the action and returns the text of the EQvDFeException it throws, or the marker "(nada
// lançado)" when it returns normally. One comparison thus catches both a wrong message and a
// missing throw, and the marker itself is the expected value where a call must pass. An exception
// of another type is not caught here and fails the test.
QString MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EQvDFeException& e) {
        return e.Message();
    }
    return QStringLiteral("(nada lançado)");
}

} // namespace

// The third argument of CalculateHash picks the form of the result: 0 is upper-case hexadecimal, 1
// is base64, 2 is the raw bytes. With the last argument false no key is used, so this test needs
// no certificate.
TEST(TDFeSSL, DigestsInHexadecimalAndBase64) {
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(cryOpenSSL);
    EXPECT_EQ(ssl.CalculateHash(QStringLiteral("abc"), dgstSHA1, 0, false),
              QByteArray("A9993E364706816ABA3E25717850C26C9CD0D89D"));
    // A SHA-256 digest has 32 bytes, which make 44 base64 characters with one "=" of padding.
    EXPECT_EQ(ssl.CalculateHash(QStringLiteral("abc"), dgstSHA256, 1, false),
              QByteArray("ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="));
    const QByteArray raw = ssl.CalculateHash(QStringLiteral("abc"), dgstSHA1, 2, false);
    EXPECT_EQ(raw.toHex().toUpper(), QByteArray("A9993E364706816ABA3E25717850C26C9CD0D89D"));
    // The digest is found with other bytes on both sides: 2 + 20 + 2 bytes still match, so this is
    // a search and not a comparison of equals.
    EXPECT_TRUE(ssl.VerifyHash(QStringLiteral("abc"), dgstSHA1, "xx" + raw + "yy", false));
    EXPECT_FALSE(ssl.VerifyHash(QStringLiteral("abd"), dgstSHA1, raw, false));

    // A null stream, an empty text and an empty hash to compare with are each refused with a
    // message of their own. None of them may yield the digest of nothing.
    EXPECT_EQ(MessageOf([&] { ssl.CalculateHash(nullptr, dgstSHA1, 0, false); }),
              QStringLiteral("Stream inválido"));
    EXPECT_EQ(MessageOf([&] { ssl.CalculateHash(QString(), dgstSHA1, 0, false); }),
              QStringLiteral("Stream vazio"));
    EXPECT_EQ(
        MessageOf([&] { ssl.VerifyHash(QStringLiteral("abc"), dgstSHA1, QByteArray(), false); }),
        QStringLiteral("Hash vazio"));
    // Default builds of OpenSSL leave MD2 out, so looking the digest up fails, and the message
    // gives the name that was looked up.
    EXPECT_EQ(MessageOf([&] { ssl.CalculateHash(QStringLiteral("abc"), dgstMD2, 0, false); }),
              QStringLiteral("Erro ao carregar Digest: md2"));
}

TEST(TDFeSSL, SignaturesVerifyWithThePublicCertificate) {
    auto ssl = samples::MakeSsl();
    // With the last argument true the result is a signature by the certificate's private key. An
    // RSA signature is as long as the modulus: 2048 bits / 8 = 256 bytes.
    const QByteArray signature = ssl->CalculateHash(QStringLiteral("texto"), dgstSHA256, 2, true);
    EXPECT_EQ(signature.size(), 256); // a 2048-bit key
    const QString certificate = ssl->CertificateData().CertificateBase64;
    // The check that follows takes its key from this certificate, so a failed load must stop the
    // test here.
    ASSERT_TRUE(ssl->LoadPublicCertificate(certificate));
    EXPECT_TRUE(ssl->VerifyHash(QStringLiteral("texto"), dgstSHA256, signature, true));
    EXPECT_FALSE(ssl->VerifyHash(QStringLiteral("textO"), dgstSHA256, signature, true));
    // An empty certificate text gives false, not an exception.
    EXPECT_FALSE(ssl->LoadPublicCertificate(QString()));
}

// No library is chosen at first, so the base classes answer and name themselves in the messages.
// The steps build on one another: no certificate source, then a file that does not exist, then
// data that the base class has no way to load.
TEST(TDFeSSL, BaseObjectsReportWhatTheyCannotDo) {
    TDFeSSL ssl;
    EXPECT_EQ(MessageOf([&] { ssl.CalculateHash(QStringLiteral("abc"), dgstSHA1, 0, false); }),
              QStringLiteral("\"CalcHash\" não suportado em: TDFeSSLCryptClass"));
    EXPECT_EQ(MessageOf([&] { ssl.CertificateCnpj(); }),
              QStringLiteral("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"));
    ssl.SetArquivoPFX(QStringLiteral("/nao/existe.pfx"));
    EXPECT_EQ(MessageOf([&] { ssl.CertificateCnpj(); }),
              QStringLiteral("Arquivo do certificado digital: /nao/existe.pfx não encontrado"));
    // Setting the data drops the file path, so the missing file is no longer what is reported and
    // the call gets as far as the loader.
    ssl.SetDadosPFX("dados");
    EXPECT_EQ(
        MessageOf([&] { ssl.CertificateCnpj(); }),
        QStringLiteral("\"CarregarCertificadoDeDadosPFX\" não implementado em: TDFeSSLCryptClass"));
    EXPECT_EQ(MessageOf([&] { ssl.SignXml(QStringLiteral("<a/>"), QString(), QString()); }),
              QStringLiteral("TDFeSSLXmlSignClass.Assinar, não implementado"));
    QString xml = QStringLiteral("<a/>");
    // The send must do without the certificate, which this object cannot load, for the base
    // transport's own failure to show. Both codes are 0 there because no request was made.
    ssl.UseCertificateHTTP = false;
    const QString sent =
        MessageOf([&] { ssl.Send(xml, QStringLiteral("https://127.0.0.1/"), QString()); });
    EXPECT_EQ(sent,
              QStringLiteral("Falha na comunicação com o servidor: nenhuma resposta foi recebida."
                             "\r\nErro Interno: 0\r\nErro HTTP: 0\r\nURL: https://127.0.0.1/"));
    // With a real back-end in place the message names that class instead: it too has no
    // certificate store to list.
    ssl.SetSSLCryptLib(cryOpenSSL);
    EXPECT_EQ(MessageOf([&] { ssl.ReadStoreCertificates(); }),
              QStringLiteral("\"LerCertificadosStore\" não suportado em: TDFeOpenSSL"));
}

TEST(TDFeSSL, WindowsOnlyLibrariesAreRefusedAndThePreviousObjectStays) {
    TDFeSSL ssl;
    // The three libraries are set first so that the checks at the end have known objects to find
    // unchanged.
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetSSLHttpLib(httpOpenSSL);
    ssl.SetSSLXmlSignLib(xsLibXml2);
    // Wrapping each setter in a function lets calls with three different enum types share one
    // table.
    struct Case {
        std::function<void()> set;
        const char* message;
    };
    const Case cases[] = {
        {[&] { ssl.SetSSLCryptLib(cryWinCrypt); },
         "\"cryWinCrypt\" não disponível nesta plataforma"},
        {[&] { ssl.SetSSLCryptLib(cryCapicom); }, "\"cryCapicom\" não disponível nesta plataforma"},
        {[&] { ssl.SetSSLHttpLib(httpWinINet); },
         "\"httpWinINet\" não disponível nesta plataforma"},
        {[&] { ssl.SetSSLHttpLib(httpWinHttp); },
         "\"httpWinHttp\" não disponível nesta plataforma"},
        {[&] { ssl.SetSSLHttpLib(httpIndy); }, "\"httpIndy\" não disponível nesta plataforma"},
        {[&] { ssl.SetSSLXmlSignLib(xsMsXml); }, "\"xsMsXml\" não disponível nesta plataforma"},
        {[&] { ssl.SetSSLXmlSignLib(xsMsXmlCapicom); },
         "\"xsMsXmlCapicom\" não disponível nesta plataforma"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf(c.set), QString::fromUtf8(c.message));
    EXPECT_TRUE(
        MessageOf([&] {
            ssl.SetSSLXmlSignLib(xsXmlSec);
        }).startsWith(QStringLiteral("Suporte a \"xsXmlSec\" foi desativado por compilação")));
    // Eight setters have been refused by now. One that stored its new value before failing would
    // show here.
    EXPECT_EQ(ssl.SSLCryptLib(), cryOpenSSL);
    EXPECT_EQ(ssl.SSLHttpLib(), httpOpenSSL);
    EXPECT_EQ(ssl.SSLXmlSignLib(), xsLibXml2);
    // The enum alone would not reveal a replaced object, so the class behind each setting is asked
    // for its name as well.
    EXPECT_EQ(ssl.SSLCryptClass().ClassName(), QStringLiteral("TDFeOpenSSL"));
    EXPECT_EQ(ssl.SSLHttpClass().ClassName(), QStringLiteral("TDFeHttpOpenSSL"));
    EXPECT_EQ(ssl.SSLXmlSignClass().ClassName(), QStringLiteral("TDFeSSLXmlSignLibXml2"));
}

// The order of the setters matters: a later source drops the earlier ones, except that a file set
// after an address stays beside it.
TEST(TDFeSSL, CertificateSourcesExcludeEachOther) {
    TDFeSSL ssl;
    ssl.SetDadosPFX("dados");
    ssl.SetURLPFX(QStringLiteral("https://exemplo/cert.pfx"));
    EXPECT_TRUE(ssl.DadosPFX().isEmpty());
    ssl.SetArquivoPFX(QStringLiteral("cache.pfx"));
    EXPECT_EQ(ssl.URLPFX(), QStringLiteral("https://exemplo/cert.pfx")); // the file is its cache
    ssl.SetDadosPFX("dados");
    EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
    EXPECT_TRUE(ssl.URLPFX().isEmpty());
    // Blanks go, inside as well as around, and letters become capitals: " 0a 1b  2c " is kept as
    // "0A1B2C".
    ssl.SetNumeroSerie(QStringLiteral(" 0a 1b  2c "));
    EXPECT_EQ(ssl.NumeroSerie(), QStringLiteral("0A1B2C"));
    EXPECT_TRUE(ssl.DadosPFX().isEmpty());
    ssl.SetNumeroSerie(QString());
    EXPECT_TRUE(ssl.NumeroSerie().isEmpty());
}

TEST(TDFeSSL, PasswordChangeUnloadsOnlyWhenItChanges) {
    auto ssl = samples::MakeSsl();
    EXPECT_EQ(ssl->Senha(), QStringLiteral("1234"));
    ssl->EnsureCertificateLoaded();
    // Setting the password it already has must not cost a reload; only a different one makes the
    // loaded certificate stale.
    ssl->SetSenha(QStringLiteral("1234"));
    EXPECT_TRUE(ssl->CertificateLoaded());
    ssl->SetSenha(QStringLiteral("0000"));
    EXPECT_FALSE(ssl->CertificateLoaded());
    EXPECT_EQ(ssl->Senha(), QStringLiteral("0000"));
    // Loading from the file keeps the certificate as data afterwards.
    EXPECT_TRUE(ssl->ArquivoPFX().isEmpty());
    EXPECT_FALSE(ssl->DadosPFX().isEmpty());
}

// The certificate's number is 11222333000181, and what has to agree is the firm's part, 11222333,
// not the branch. So 0002-62 passes. A CPF or an empty text is not compared at all.
TEST(TDFeSSL, DocumentCnpjAgainstTheCertificate) {
    auto ssl = samples::MakeSsl();
    // The check digits of this number are right, so only the difference in the firm's part can be
    // the reason.
    EXPECT_EQ(MessageOf([&] { ssl->CheckDocumentCnpj(QStringLiteral("99888777000100")); }),
              QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
    // The firm's part agrees here, but the check digits of 112223330001 work out at 81, not 82. A
    // malformed number is refused even when its firm matches.
    EXPECT_EQ(MessageOf([&] { ssl->CheckDocumentCnpj(QStringLiteral("11.222.333/0001-82")); }),
              QStringLiteral("Erro CNPJ Documento: CNPJ inválido"));
    // Another branch of the same firm, and texts that are no CNPJ, pass.
    for (const char* cnpj : {"11.222.333/0002-62", "11222333000181", "529.982.247-25", ""})
        EXPECT_EQ(MessageOf([&] { ssl->CheckDocumentCnpj(QString::fromLatin1(cnpj)); }),
                  QStringLiteral("(nada lançado)"))
            << cnpj;
}

TEST(TDFeSSL, SignXmlKeepsTheUtf8DeclarationAndLetsTheHookSign) {
    auto ssl = samples::MakeSsl();
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // The sample has no declaration of its own. Signed with one in front, it comes back with it;
    // signed bare, it comes back bare.
    const QString voiding = declaration + samples::kVoidingXml;
    EXPECT_TRUE(ssl->SignXml(voiding, QStringLiteral("inutNFe"), QStringLiteral("infInut"))
                    .startsWith(declaration + QStringLiteral("<inutNFe")));
    EXPECT_TRUE(
        ssl->SignXml(samples::kVoidingXml, QStringLiteral("inutNFe"), QStringLiteral("infInut"))
            .startsWith(QStringLiteral("<inutNFe")));

    int calls = 0;
    // This hook only counts and leaves the text as it was, so the normal signer still has to sign.
    ssl->AntesDeAssinar = [&](QString&, const QString&, const QString&, const QString&,
                              const QString&, const QString&) { ++calls; };
    EXPECT_TRUE(
        HasSignature(ssl->SignXml(voiding, QStringLiteral("inutNFe"), QStringLiteral("infInut"))));
    // A hook that changes the text has signed it: its result is returned as it is, with the
    // declaration put back in front although the hook dropped it.
    ssl->AntesDeAssinar = [&](QString& xml, const QString&, const QString&, const QString&,
                              const QString&,
                              const QString&) { xml = QStringLiteral("<assinado/>"); };
    EXPECT_EQ(ssl->SignXml(voiding, QStringLiteral("inutNFe"), QStringLiteral("infInut")),
              declaration + QStringLiteral("<assinado/>"));
    // The counting hook ran once for its one signing, and not again after it was replaced.
    EXPECT_EQ(calls, 1);
}

TEST(TDFeSSL, SchemaPathIsCheckedFirst) {
    auto ssl = samples::MakeSsl();
    QString message;
    // An empty path and a path with no file behind it get different messages, both before the
    // document is looked at.
    EXPECT_EQ(MessageOf([&] { ssl->ValidateSchema(samples::kVoidingXml, QString(), message); }),
              QStringLiteral("Arquivo de Schema não especificado"));
    EXPECT_EQ(MessageOf([&] {
                  ssl->ValidateSchema(samples::kVoidingXml, QStringLiteral("/x.xsd"), message);
              }),
              QStringLiteral("Arquivo \r\n/x.xsd\r\nNão encontrado"));
}
