// The OpenSSL certificate back-end on the test PKI's certificates. Runs in
// the shop's zone and in UTC: the expiry is shown in local time.
#include "nfe/model/EQvDFeException.h"
#include "nfe/services/security/TDFeOpenSSL.h"
#include "tests/nfe/services/security/SecuritySamples.h"
#include "tests/support/nfe/TestPki.h"

#include <gtest/gtest.h>

using namespace qv::nfe;
using qv::test::TestPki;

TEST(TDFeOpenSSL, BothExportFormsOfTheSameCertificateLoad) {
    // The older form (RC2, 3DES) needs OpenSSL's legacy provider, which
    // only the back-end loads in this program.
    for (const QString& pfx : {TestPki::Get().PfxA, TestPki::Get().PfxALegacy}) {
        auto ssl = samples::MakeSsl(pfx);
        EXPECT_EQ(ssl->CertificateCnpj(), QLatin1String(TestPki::CnpjA)) << pfx.toStdString();
        const TDadosCertificado& data = ssl->CertificateData();
        EXPECT_EQ(data.HolderName, QStringLiteral("EMPRESA TESTE LTDA"));
        EXPECT_EQ(data.CertifyingAuthority, QStringLiteral("AC TESTE"));
        EXPECT_TRUE(data.SubjectText().contains(QStringLiteral("O=ICP-Brasil")));
        EXPECT_EQ(data.KeyKind, 1);
        EXPECT_EQ(data.SerialNumber.size() % 2, 0);
        EXPECT_EQ(data.Sha1Fingerprint.size(), 40);
        EXPECT_FALSE(data.CertificateBase64.contains(QLatin1Char('\n')));
        EXPECT_TRUE(ssl->CertificateLoaded());
    }
}

TEST(TDFeOpenSSL, WrongPasswordOrDataIsReported) {
    const QString expected = QStringLiteral(
        "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada");
    for (const QString& pfx : {TestPki::Get().PfxA, TestPki::Get().PfxALegacy}) {
        auto ssl = samples::MakeSsl(pfx);
        ssl->SetSenha(QStringLiteral("0000"));
        try {
            ssl->EnsureCertificateLoaded();
            ADD_FAILURE() << "carregou com a senha errada";
        } catch (const EQvDFeException& e) {
            EXPECT_EQ(e.Message(), expected);
        }
        EXPECT_FALSE(ssl->CertificateLoaded());
    }
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetDadosPFX("isto não é um PKCS#12");
    EXPECT_THROW(ssl.EnsureCertificateLoaded(), EQvDFeException);
}

TEST(TDFeOpenSSL, CnpjFromTheSubjectAlternativeName) {
    auto ssl = samples::MakeSsl(TestPki::Get().PfxD);
    EXPECT_EQ(ssl->CertificateCnpj(), QLatin1String(TestPki::CnpjA));
    EXPECT_EQ(ssl->CertificateData().HolderName, QStringLiteral("EMPRESA TESTE LTDA"));

    // A person's certificate: birth date, then the CPF.
    const QString person = TestPki::Get().MakePfx(
        QStringLiteral("person.pfx"), QStringLiteral("FULANO DE TAL"),
        QStringLiteral("otherName:2.16.76.1.3.1;OCTETSTRING:0101198052998224725000000000000"));
    EXPECT_EQ(samples::MakeSsl(person)->CertificateCnpj(), QStringLiteral("52998224725"));
}

TEST(TDFeOpenSSL, ExpiryInLocalTimeWithTheYearOfRfc5280) {
    // notAfter 2023-12-31 12:00:00Z, written as a UTCTime ("231231120000Z").
    auto ssl = samples::MakeSsl(TestPki::Get().PfxB);
    const QDateTime expiry = ssl->CertificateExpiry();
    EXPECT_EQ(expiry.date(), QDate(2023, 12, 31));
    EXPECT_EQ(expiry.toUTC(), QDateTime(QDate(2023, 12, 31), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(expiry.timeSpec(), Qt::LocalTime);

    // A UTCTime year of 50 or more is of the 1900s whatever today's century.
    const QString old =
        TestPki::Get().MakePfx(QStringLiteral("old.pfx"), QStringLiteral("ANTIGO"), QString(),
                               QDateTime(QDate(1999, 6, 30), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(samples::MakeSsl(old)->CertificateExpiry().toUTC().date(), QDate(1999, 6, 30));
}
