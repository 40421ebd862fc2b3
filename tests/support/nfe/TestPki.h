#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace qv::test {

// A small certificate authority made when a test program first asks for
// it, in a temporary folder that lives as long as the program: the CA
// "AC TESTE RFB v5", server certificates for the fake tax authority, and
// the taxpayer certificates A to D as PKCS#12 files with the password
// `Password`.
//
// - A: CN "EMPRESA TESTE LTDA:11222333000181", O "ICP-Brasil"; `PfxA` in
//   AES (PBKDF2), `PfxALegacy` in the older RC2/3DES form.
// - B: the same firm, notAfter 2023-12-31 12:00:00Z (a UTCTime).
// - C: another firm, CNPJ 44555666000181.
// - D: no CNPJ in the common name; 11222333000181 only in the subject
//   alternative name (ICP-Brasil other-name 2.16.76.1.3.3).
class TestPki {
public:
    static const TestPki& Get();

    static constexpr const char* Password = "1234";
    static constexpr const char* CnpjA = "11222333000181";
    static constexpr const char* CnpjC = "44555666000181";

    QString Folder;
    QString CaPem;         // the CA certificate: ArquivoCA, xmlsec's trusted PEM
    QString ServerCertPem; // for 127.0.0.1 and localhost
    QString ServerKeyPem;
    QString OtherServerCertPem; // for another host name only
    QString OtherServerKeyPem;
    QString PfxA;
    QString PfxALegacy;
    QString PfxB;
    QString PfxC;
    QString PfxD;

    static QByteArray ReadFile(const QString& path);

    // Another taxpayer certificate issued by the CA, written as PKCS#12
    // (AES) into the folder; returns its path.
    QString MakePfx(const QString& fileName, const QString& commonName,
                    const QString& subjectAltName = QString(),
                    const QDateTime& notAfterUtc = QDateTime()) const;

private:
    TestPki();
    struct Impl;
    Impl* impl_;
};

} // namespace qv::test
