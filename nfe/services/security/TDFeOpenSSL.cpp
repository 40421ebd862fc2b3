/*
 * Turns PKCS#12 data or a bare Base64 certificate into OpenSSL key and certificate handles, then
 * hashes, signs and verifies with them. Both ways of loading end in ReadLoadedCertificate, which
 * copies the certificate's facts into data_. The handles are the shared state: CalcHash signs with
 * the key, ValidarHash checks with the certificate's public key, and each calls LoadCertificate
 * when the handle it needs is null. Either load frees the former handles first, so a key is not
 * left beside another source's certificate. The constructor loads the providers before a digest is
 * fetched or a PKCS#12 file is parsed.
 */
#include "nfe/services/security/TDFeOpenSSL.h"

#include "nfe/model/EQvDFeException.h"
#include "nfe/services/security/TDFeSSL.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <mutex>

namespace qv::nfe {

namespace {

// The free function is a template argument, so the deleter has no state and each smart pointer
// below is released by its own OpenSSL routine on every way out, exceptions included.
template <typename T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using MdPtr = std::unique_ptr<EVP_MD, Deleter<EVP_MD, EVP_MD_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, Deleter<PKCS12, PKCS12_free>>;

// Drains the BIO in blocks of 1024 bytes; an empty memory BIO answers BIO_read with zero or less,
// which ends the loop.
QByteArray ReadBio(BIO* bio) {
    QByteArray out;
    char block[1024];
    int n = 0;
    while ((n = BIO_read(bio, block, sizeof block)) > 0)
        out.append(block, n);
    return out;
}

// The flag joins the parts of the name with ", " and the values of a multi-valued part with " + ".
QString NameText(const X509_NAME* name) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_SEP_CPLUS_SPC);
    return QString::fromUtf8(ReadBio(bio.get()));
}

QString AsnText(const ASN1_TYPE* value) {
    if (!value)
        return QString();
    // These string types share one structure, so one branch reads them all. Another type gives an
    // empty text, which OtherNameValue takes as not found and searches on.
    switch (value->type) {
    case V_ASN1_OCTET_STRING:
    case V_ASN1_UTF8STRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_IA5STRING:
    case V_ASN1_T61STRING: {
        const ASN1_STRING* s = value->value.asn1_string;
        return QString::fromUtf8(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                                 ASN1_STRING_length(s));
    }
    default:
        return QString();
    }
}

// The value of the ICP-Brasil other-name entry of the subject alternative
// name with the given object identifier; empty when absent.
QString OtherNameValue(X509* cert, const char* oid) {
    // The call decodes a fresh copy of the extension, owned here and freed below; it is null when
    // the certificate has no such extension.
    GENERAL_NAMES* names =
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    if (!names)
        return QString();
    QString found;
    // The 1 accepts only the dotted number form, not OpenSSL's names.
    ASN1_OBJECT* wanted = OBJ_txt2obj(oid, 1);
    for (int i = 0; i < sk_GENERAL_NAME_num(names) && found.isEmpty(); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
        if (name->type == GEN_OTHERNAME && OBJ_cmp(name->d.otherName->type_id, wanted) == 0)
            found = AsnText(name->d.otherName->value).trimmed();
    }
    // Freed only now, since the loop compares against both; found holds its own copy of the text.
    ASN1_OBJECT_free(wanted);
    GENERAL_NAMES_free(names);
    return found;
}

} // namespace

// Owns one reference to each handle. OpenSSL's free functions accept null and Free resets both
// pointers, so it may run repeatedly, as it does in the destructor after an unload.
struct TDFeOpenSSL::Handles {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;

    void Free() {
        EVP_PKEY_free(key);
        X509_free(cert);
        key = nullptr;
        cert = nullptr;
    }
    ~Handles() { Free(); }
};

TDFeOpenSSL::TDFeOpenSSL(TDFeSSL& owner)
    : TDFeSSLCryptClass(owner), handles_(std::make_unique<Handles>()) {
    LoadProviders();
}

TDFeOpenSSL::~TDFeOpenSSL() {
    // Named with its class because a virtual call in a destructor does not reach a further derived
    // override.
    TDFeOpenSSL::UnloadCertificate();
}

void TDFeOpenSSL::LoadProviders() {
    // For the life of the process: never unloaded.
    static std::once_flag once;
    std::call_once(once, [] {
        // Loading any provider explicitly turns off OpenSSL's automatic loading of "default", so
        // with "legacy" alone the ordinary algorithms would be missing.
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
    });
}

QString TDFeOpenSSL::DigestName(TSSLDgst digest) {
    switch (digest) {
    case dgstMD2:
        return QStringLiteral("md2");
    case dgstMD4:
        return QStringLiteral("md4");
    case dgstMD5:
        return QStringLiteral("md5");
    case dgstRMD160:
        return QStringLiteral("rmd160");
    case dgstSHA:
        return QStringLiteral("sha");
    case dgstSHA1:
        return QStringLiteral("sha1");
    case dgstSHA256:
        return QStringLiteral("sha256");
    case dgstSHA512:
        return QStringLiteral("sha512");
    }
    // Reached only by a value outside the cases above.
    return QStringLiteral("sha1");
}

QString TDFeOpenSSL::VersionText() {
    return QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION));
}

void TDFeOpenSSL::CarregarCertificadoDeDadosPFX() {
    // The former handles go first, so a failed load leaves none of them behind.
    handles_->Free();
    const QByteArray pfx = owner_.DadosPFX();
    const QByteArray password = owner_.Senha().toUtf8();
    BioPtr bio(BIO_new_mem_buf(pfx.constData(), int(pfx.size())));
    Pkcs12Ptr p12(d2i_PKCS12_bio(bio.get(), nullptr));
    STACK_OF(X509)* chain = nullptr;
    const bool parsed = p12 && PKCS12_parse(p12.get(), password.constData(), &handles_->key,
                                            &handles_->cert, &chain) > 0;
    // PKCS12_parse may hand over further certificates in chain. They are not used but belong to
    // the caller; a null chain is accepted.
    sk_X509_pop_free(chain, X509_free);
    // A file can parse and still hold no certificate. Unreadable data, a wrong password and this
    // case all give the same message.
    if (!parsed || !handles_->cert) {
        handles_->Free();
        throw EQvDFeException(QStringLiteral(
            "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada"));
    }
    ReadLoadedCertificate();
}

// Needs a non-null certificate in handles_. Clearing data_ first keeps fields that cannot be read
// from showing the previous certificate's values.
void TDFeOpenSSL::ReadLoadedCertificate() {
    X509* cert = handles_->cert;
    data_.Clear();

    const ASN1_INTEGER* serial = X509_get0_serialNumber(cert);
    // Two digits per byte, leading zero kept: serial number 2748 is the bytes 0A BC and becomes
    // "0ABC".
    data_.SerialNumber = QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(serial)),
                                    ASN1_STRING_length(serial))
                             .toHex()
                             .toUpper();

    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int mdLength = 0;
    if (X509_digest(cert, EVP_sha1(), md, &mdLength) == 1)
        data_.Sha1Fingerprint =
            QByteArray(reinterpret_cast<const char*>(md), int(mdLength)).toHex().toUpper();

    data_.SetSubjectText(NameText(X509_get_subject_name(cert)));
    // The alternative name is read only when the subject text gave no holder number; the firm's
    // entry goes before the person's.
    if (data_.HolderCnpj.isEmpty()) {
        const QString firm = OtherNameValue(cert, "2.16.76.1.3.3");
        if (!firm.isEmpty()) {
            data_.HolderCnpj = firm.left(14);
        } else {
            const QString person = OtherNameValue(cert, "2.16.76.1.3.1");
            // The person's entry opens with an eight-digit birth date and the CPF follows:
            // "01011980" and "12345678901" in one text give "12345678901". A text of eight
            // characters or fewer gives an empty result.
            data_.HolderCnpj = person.mid(8, 11);
        }
    }

    // OpenSSL reads a two-digit UTCTime year as RFC 5280 says (50-99 are
    // the 1900s, 00-49 the 2000s), and a GeneralizedTime as it stands.
    struct tm notAfter = {};
    // The tm structure counts years from 1900 and months from 0: 125 and 2 mean March 2025. If the
    // conversion fails, ExpiryDate stays as Clear left it.
    if (ASN1_TIME_to_tm(X509_get0_notAfter(cert), &notAfter) == 1)
        data_.ExpiryDate =
            QDateTime(QDate(notAfter.tm_year + 1900, notAfter.tm_mon + 1, notAfter.tm_mday),
                      QTime(notAfter.tm_hour, notAfter.tm_min, notAfter.tm_sec), Qt::UTC)
                .toLocalTime();

    data_.SetIssuerText(NameText(X509_get_issuer_name(cert)));

    // With a null output the call only measures the DER encoding.
    const int derLength = i2d_X509(cert, nullptr);
    if (derLength > 0) {
        QByteArray der(derLength, Qt::Uninitialized);
        // i2d_X509 moves this pointer past what it wrote, hence a variable of its own.
        unsigned char* out = reinterpret_cast<unsigned char*>(der.data());
        i2d_X509(cert, &out);
        data_.CertificateBase64 = QString::fromLatin1(der.toBase64());
    }
    data_.KeyKind = 1;
}

// Gives raw bytes, either a digest or a signature over it. Only signing needs the key, so a plain
// digest works with no certificate loaded.
QByteArray TDFeOpenSSL::CalcHash(const QByteArray& data, TSSLDgst digest, bool sign) {
    if (sign && !handles_->key)
        LoadCertificate();
    const QString name = DigestName(digest);
    MdPtr md(EVP_MD_fetch(nullptr, name.toLatin1().constData(), nullptr));
    if (!md)
        throw EQvDFeException(QStringLiteral("Erro ao carregar Digest: ") + name);
    MdCtxPtr ctx(EVP_MD_CTX_new());
    const int blockSize = 32768;
    QByteArray result;
    bool ok = false;
    if (sign) {
        ok = EVP_DigestSignInit(ctx.get(), nullptr, md.get(), nullptr, handles_->key) == 1;
        // Data goes in by blocks: 70000 bytes are fed as 32768, 32768 and 4464. A failed step
        // stops the loop, and empty data skips it.
        for (qsizetype at = 0; ok && at < data.size(); at += blockSize)
            ok = EVP_DigestSignUpdate(
                     ctx.get(), data.constData() + at,
                     std::size_t(std::min<qsizetype>(blockSize, data.size() - at))) == 1;
        std::size_t length = 0;
        // The first call only asks for the largest possible length; the second signs and sets the
        // real one, to which the result is then cut.
        ok = ok && EVP_DigestSignFinal(ctx.get(), nullptr, &length) == 1;
        if (ok) {
            result.resize(qsizetype(length));
            ok = EVP_DigestSignFinal(ctx.get(), reinterpret_cast<unsigned char*>(result.data()),
                                     &length) == 1;
            result.resize(qsizetype(length));
        }
    } else {
        ok = EVP_DigestInit_ex(ctx.get(), md.get(), nullptr) == 1;
        for (qsizetype at = 0; ok && at < data.size(); at += blockSize)
            ok = EVP_DigestUpdate(ctx.get(), data.constData() + at,
                                  std::size_t(std::min<qsizetype>(blockSize, data.size() - at))) ==
                 1;
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        ok = ok && EVP_DigestFinal_ex(ctx.get(), out, &length) == 1;
        if (ok)
            result = QByteArray(reinterpret_cast<const char*>(out), int(length));
    }
    if (!ok)
        throw EQvDFeException(QStringLiteral("Erro ao calcular Digest: ") + name);
    return result;
}

bool TDFeOpenSSL::ValidarHash(const QByteArray& data, TSSLDgst digest, bool isSignature,
                              const QByteArray& expected) {
    // Compares raw digest bytes, so a hexadecimal or Base64 text in expected does not match.
    if (!isSignature)
        return expected.contains(CalcHash(data, digest, false));
    // Only the certificate is needed, so one loaded by CarregarCertificadoPublico, without a
    // private key, is enough.
    if (!handles_->cert)
        LoadCertificate();
    const QString name = DigestName(digest);
    MdPtr md(EVP_MD_fetch(nullptr, name.toLatin1().constData(), nullptr));
    if (!md)
        throw EQvDFeException(QStringLiteral("Erro ao carregar Digest: ") + name);
    MdCtxPtr ctx(EVP_MD_CTX_new());
    // Borrowed from the certificate: it must not be freed here and lasts only as long as the
    // certificate.
    EVP_PKEY* publicKey = X509_get0_pubkey(handles_->cert);
    if (!publicKey || EVP_DigestVerifyInit(ctx.get(), nullptr, md.get(), nullptr, publicKey) != 1)
        return false;
    // Only 1 means a match; a mismatch and an OpenSSL error both come out as false.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(expected.constData()),
                            std::size_t(expected.size()),
                            reinterpret_cast<const unsigned char*>(data.constData()),
                            std::size_t(data.size())) == 1;
}

void TDFeOpenSSL::UnloadCertificate() {
    handles_->Free();
    TDFeSSLCryptClass::UnloadCertificate();
}

bool TDFeOpenSSL::CarregarCertificadoPublico(const QString& base64) {
    // Drops the private key too, or the new certificate would stand beside a key that is not its
    // own.
    UnloadCertificate();
    const QByteArray der = QByteArray::fromBase64(base64.toLatin1());
    // d2i_X509 advances the pointer it is given, so it gets a copy and not the array's own.
    const unsigned char* in = reinterpret_cast<const unsigned char*>(der.constData());
    handles_->cert = d2i_X509(nullptr, &in, long(der.size()));
    if (!handles_->cert)
        return false;
    ReadLoadedCertificate();
    return true;
}

} // namespace qv::nfe
