/*
 * Issues RSA keys and X.509 certificates in memory with OpenSSL and leaves them as PEM and PKCS#12
 * files in a temporary folder, whose paths the tests read from the object's fields. The CA comes
 * first, since its key signs the server and taxpayer certificates, and it stays in memory so that
 * MakePfx can issue more later. The other pairs are freed once their files are written. A checked
 * step that fails throws.
 */
#include "tests/support/nfe/TestPki.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::test {

namespace {

[[noreturn]] void Fail(const QString& what) {
    throw std::runtime_error(("test PKI: " + what).toStdString());
}

EVP_PKEY* NewKey() {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key)
        Fail(QStringLiteral("RSA key"));
    return key;
}

void AddEntry(X509_NAME* name, const char* field, const QString& value) {
    const QByteArray v = value.toUtf8();
    // The first -1 reads the value up to its terminating zero, the second appends and the 0 starts
    // a new name component, so the order of the calls is the order in the subject.
    X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(v.constData()), -1, -1, 0);
}

void AddExtension(X509* cert, X509* issuer, int nid, const QString& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Values such as "hash" and "keyid:always" are worked out from these two certificates, so the
    // subject must already hold its public key, and the issuer its own key identifier.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.toLatin1().constData());
    if (!ext)
        Fail(QStringLiteral("extension ") + value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Plain owning pointers: copying the struct copies no certificate, and each issued pair needs
// exactly one Free().
struct Issued {
    X509* cert = nullptr;
    EVP_PKEY* key = nullptr;
};

// A certificate signed by `issuer` (self-signed when null), valid from a
// day ago until `notAfter` (ten years ahead when invalid).
Issued Issue(const Issued* issuer, const QString& commonName, const QString& organization,
             const QString& subjectAltName, const QDateTime& notAfter, bool ca, bool server) {
    Issued out;
    out.key = NewKey();
    out.cert = X509_new();
    X509_set_version(out.cert, 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(out.cert));
    BN_free(bn);

    X509_NAME* name = X509_get_subject_name(out.cert);
    AddEntry(name, "C", QStringLiteral("BR"));
    AddEntry(name, "O", organization);
    AddEntry(name, "OU",
             ca ? QStringLiteral("Autoridade Certificadora de Teste")
                : QStringLiteral("Certificado PJ A1"));
    AddEntry(name, "CN", commonName);
    // The name is copied here, so for the self-signed CA the subject must be complete by now.
    X509_set_issuer_name(out.cert, issuer ? X509_get_subject_name(issuer->cert) : name);

    X509_gmtime_adj(X509_getm_notBefore(out.cert), -24 * 3600);
    if (notAfter.isValid()) {
        const QDateTime utc = notAfter.toUTC();
        // X.509 writes dates through 2049 as UTCTime with a two-digit year and later ones as
        // GeneralizedTime: 2023-12-31 12:00:00 becomes 231231120000Z, 2050-01-01 00:00:00 becomes
        // 20500101000000Z.
        const char* format = utc.date().year() < 2050 ? "yyMMddHHmmss'Z'" : "yyyyMMddHHmmss'Z'";
        // An end on an earlier day could fall before the start set above; moving the start five
        // years back gives a certificate that was valid once and has expired.
        if (utc.date() < QDate::currentDate())
            X509_gmtime_adj(X509_getm_notBefore(out.cert), -5L * 365 * 24 * 3600);
        ASN1_TIME_set_string(X509_getm_notAfter(out.cert),
                             utc.toString(QString::fromLatin1(format)).toLatin1().constData());
    } else {
        X509_gmtime_adj(X509_getm_notAfter(out.cert), 10L * 365 * 24 * 3600);
    }
    // Goes before the extensions, because the CA's subject key identifier is a hash of this key.
    X509_set_pubkey(out.cert, out.key);

    X509* issuerCert = issuer ? issuer->cert : out.cert;
    if (ca) {
        AddExtension(out.cert, issuerCert, NID_basic_constraints,
                     QStringLiteral("critical,CA:TRUE"));
        AddExtension(out.cert, issuerCert, NID_key_usage,
                     QStringLiteral("critical,keyCertSign,cRLSign"));
        AddExtension(out.cert, issuerCert, NID_subject_key_identifier, QStringLiteral("hash"));
    } else {
        AddExtension(out.cert, issuerCert, NID_basic_constraints, QStringLiteral("CA:FALSE"));
        AddExtension(out.cert, issuerCert, NID_key_usage,
                     QStringLiteral("critical,digitalSignature,nonRepudiation,keyEncipherment"));
        AddExtension(out.cert, issuerCert, NID_ext_key_usage,
                     server ? QStringLiteral("serverAuth")
                            : QStringLiteral("clientAuth,emailProtection"));
        // With "always" this fails unless the issuer has a subject key identifier, which the CA
        // branch above provides.
        AddExtension(out.cert, issuerCert, NID_authority_key_identifier,
                     QStringLiteral("keyid:always"));
    }
    if (!subjectAltName.isEmpty())
        AddExtension(out.cert, issuerCert, NID_subject_alt_name, subjectAltName);

    // The signature covers the fields set above, so nothing may change in the certificate after
    // it. Without an issuer the certificate's own key signs.
    if (!X509_sign(out.cert, issuer ? issuer->key : out.key, EVP_sha256()))
        Fail(QStringLiteral("signing ") + commonName);
    return out;
}

// Either pointer may be null and is then left out. With both, one file holds the certificate
// followed by its unencrypted key, the form openssl pkcs12 -export takes as input.
void WritePem(const QString& path, X509* cert, EVP_PKEY* key) {
    BIO* bio = BIO_new_file(path.toLocal8Bit().constData(), "w");
    if (!bio)
        Fail(QStringLiteral("writing ") + path);
    if (cert)
        PEM_write_bio_X509(bio, cert);
    if (key)
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    BIO_free(bio);
}

// PKCS#12 in OpenSSL 3's default form: AES-256-CBC under PBKDF2.
void WritePfx(const QString& path, const Issued& holder, const Issued& ca,
              const QString& friendlyName) {
    STACK_OF(X509)* chain = sk_X509_new_null();
    sk_X509_push(chain, ca.cert);
    PKCS12* p12 = PKCS12_create(TestPki::Password, friendlyName.toUtf8().constData(), holder.key,
                                holder.cert, chain, 0, 0, 0, 0, 0);
    // Frees only the stack: the CA certificate in it is borrowed from the caller and still in use.
    sk_X509_free(chain);
    if (!p12)
        Fail(QStringLiteral("PKCS#12 ") + path);
    BIO* bio = BIO_new_file(path.toLocal8Bit().constData(), "wb");
    i2d_PKCS12_bio(bio, p12);
    BIO_free(bio);
    PKCS12_free(p12);
}

// The certificate holds its own reference to the key, so both are released. The pointers are not
// cleared: call it once for each pair.
void Free(Issued& issued) {
    X509_free(issued.cert);
    EVP_PKEY_free(issued.key);
}

} // namespace

struct TestPki::Impl {
    QTemporaryDir dir;
    Issued ca;
    ~Impl() { Free(ca); }
};

const TestPki& TestPki::Get() {
    // Made once, even when several threads ask at the same time, and never deleted, so the
    // reference stays good for code that runs at program exit.
    static TestPki* pki = new TestPki;
    return *pki;
}

QByteArray TestPki::ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("reading ") + path);
    return file.readAll();
}

TestPki::TestPki() : impl_(new Impl) {
    if (!impl_->dir.isValid())
        Fail(QStringLiteral("temporary folder"));
    Folder = impl_->dir.path();
    const auto path = [this](const char* name) {
        return Folder + QLatin1Char('/') + QLatin1String(name);
    };

    impl_->ca = Issue(nullptr, QStringLiteral("AC TESTE RFB v5"), QStringLiteral("ICP-Brasil"),
                      QString(), QDateTime(), true, false);
    CaPem = path("ca.pem");
    WritePem(CaPem, impl_->ca.cert, nullptr);

    const auto server = [this](const QString& name, const QString& altName, QString& certPem,
                               QString& keyPem) {
        Issued issued = Issue(&impl_->ca, name, QStringLiteral("SEFAZ TESTE"), altName, QDateTime(),
                              false, true);
        certPem = Folder + QLatin1Char('/') + name + QStringLiteral(".pem");
        keyPem = Folder + QLatin1Char('/') + name + QStringLiteral("-key.pem");
        WritePem(certPem, issued.cert, nullptr);
        WritePem(keyPem, nullptr, issued.key);
        Free(issued);
    };
    server(QStringLiteral("127.0.0.1"), QStringLiteral("IP:127.0.0.1,DNS:localhost"), ServerCertPem,
           ServerKeyPem);
    server(QStringLiteral("outro.exemplo.com.br"), QStringLiteral("DNS:outro.exemplo.com.br"),
           OtherServerCertPem, OtherServerKeyPem);

    const QString nameA = QStringLiteral("EMPRESA TESTE LTDA:") + QLatin1String(CnpjA);
    Issued a = Issue(&impl_->ca, nameA, QStringLiteral("ICP-Brasil"), QString(), QDateTime(), false,
                     false);
    PfxA = path("a.pfx");
    WritePfx(PfxA, a, impl_->ca, nameA);
    // The older export form (RC2 and 3DES) by the openssl command, so that
    // this program itself never loads the provider that reads it.
    const QString pemA = path("a-cert-key.pem");
    WritePem(pemA, a.cert, a.key);
    Free(a);
    PfxALegacy = path("a-legacy.pfx");
    // posix_spawn rather than a forking process class: the thread sanitizer
    // keeps its bookkeeping of this thread intact that way.
    const QByteArray in = pemA.toLocal8Bit();
    const QByteArray out = PfxALegacy.toLocal8Bit();
    const QByteArray pass = QByteArray("pass:") + Password;
    // The entries point into the byte arrays above, which must outlive the call; posix_spawnp
    // needs the closing null.
    const char* argv[] = {"openssl",  "pkcs12",         "-export", "-legacy",
                          "-in",      in.constData(),   "-out",    out.constData(),
                          "-passout", pass.constData(), nullptr};
    pid_t child = 0;
    int status = -1;
    // The order matters: the child is awaited only if it started, and its status is read only once
    // it was reaped. A signal or a nonzero exit also ends in Fail().
    if (posix_spawnp(&child, "openssl", nullptr, nullptr, const_cast<char* const*>(argv),
                     environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail(QStringLiteral("openssl pkcs12 -legacy"));

    PfxB = MakePfx(QStringLiteral("b.pfx"), nameA, QString(),
                   QDateTime(QDate(2023, 12, 31), QTime(12, 0), Qt::UTC));
    PfxC = MakePfx(QStringLiteral("c.pfx"),
                   QStringLiteral("EMPRESA OUTRA LTDA:") + QLatin1String(CnpjC));
    PfxD = MakePfx(QStringLiteral("d.pfx"), QStringLiteral("EMPRESA TESTE LTDA"),
                   QStringLiteral("otherName:2.16.76.1.3.3;OCTETSTRING:") + QLatin1String(CnpjA));
}

QString TestPki::MakePfx(const QString& fileName, const QString& commonName,
                         const QString& subjectAltName, const QDateTime& notAfterUtc) const {
    // Each call makes a fresh key, so two files for the same name hold different certificates. An
    // existing file of that name is overwritten.
    Issued holder = Issue(&impl_->ca, commonName, QStringLiteral("ICP-Brasil"), subjectAltName,
                          notAfterUtc, false, false);
    const QString file = Folder + QLatin1Char('/') + fileName;
    WritePfx(file, holder, impl_->ca, commonName);
    Free(holder);
    return file;
}

} // namespace qv::test
