/*
 * Converts secrets to and from the text a settings INI keeps, and holds one in memory in scrambled
 * form. SecretForIni encrypts when a key is given and otherwise gives the plain form;
 * SecretFromIni chooses the reader by how the stored text begins. Encrypt and Decrypt share
 * CipherKey, the mark, the sizes and the byte layout, so changing one of these leaves stored
 * secrets unreadable. A failure to encrypt or to derive the key throws, while a text that does not
 * open reads empty with a reason. ScrambledSecret relies on CombineWithKey alone.
 */
#include "nfe/services/security/ScrambledSecret.h"

#include "nfe/model/EQvDFeException.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QTime>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <optional>

namespace qv::nfe {

QString CombineWithKey(const QString& text, const QString& key) {
    if (key.isEmpty())
        return text;
    QString result = text;
    // The key index wraps: "abc" with key "12" combines a with 1, b with 2 and c with 1 again,
    // giving "PPR".
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar k = key.at(i % key.size());
        if (result.at(i) != k)
            result[i] = QChar(char16_t(result.at(i).unicode() ^ k.unicode()));
    }
    return result;
}

// Works on bytes, so a character of two UTF-8 bytes takes two key bytes; outside ASCII the result
// differs from that of the QString overload.
QByteArray CombineWithKey(const QByteArray& bytes, const QByteArray& key) {
    if (key.isEmpty())
        return bytes;
    QByteArray result = bytes;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const char k = key.at(i % key.size());
        if (result.at(i) != k)
            result[i] = char(result.at(i) ^ k);
    }
    return result;
}

namespace {

// The form older builds wrote: "$", eight hexadecimal digits that tell the
// key, "$", then the secret combined with the key, in Base64.
const QLatin1Char kOldMark('$');

// The first four bytes of the key's SHA-256, as eight lowercase hexadecimal digits; enough to tell
// a wrong key before combining, which could not notice it.
QString KeyTag(const QString& key) {
    return QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
}

bool IsOldScrambled(const QString& stored) {
    // The tag fills positions 1 to 8 and the Base64 starts at 10. The encrypted mark has a G at
    // position 9, so it does not match here.
    return stored.size() >= 10 && stored.at(0) == kOldMark && stored.at(9) == kOldMark;
}

// The encrypted form: the mark, then Base64 of nonce, ciphertext and tag.
// The mark is also the data the tag seals beside the ciphertext.
const QByteArray kMark = QByteArrayLiteral("$AES-256-GCM$");
// The default nonce length of GCM in OpenSSL, which is why no call sets it.
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

const QString kUnreadable = QStringLiteral(
    "o arquivo de chave (.key) falta, não é o que a cifrou, ou o texto foi alterado");

// Owns the OpenSSL context, so it is freed on each return and throw. Copying is deleted because
// two owners would free it twice.
struct CipherContext {
    CipherContext() : ctx(EVP_CIPHER_CTX_new()) {}
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
    EVP_CIPHER_CTX* ctx;
};

// The 256-bit cipher key of the key file's text.
QByteArray CipherKey(const QString& key) {
    QByteArray out(32, '\0');
    const QByteArray material = key.toUtf8();
    // Part of the derivation: another text here gives another key, and what is already encrypted
    // no longer opens.
    static const char kInfo[] = "Quorvin settings secret 1";
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    EVP_KDF_CTX* ctx = kdf ? EVP_KDF_CTX_new(kdf) : nullptr;
    // The context holds its own reference to the algorithm, so this one can go now; freeing null
    // does nothing.
    EVP_KDF_free(kdf);
    // The parameters only point at material and kInfo, which must live until the derivation ends.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string("digest", const_cast<char*>("SHA256"), 0),
        OSSL_PARAM_construct_octet_string("key", const_cast<char*>(material.constData()),
                                          size_t(material.size())),
        OSSL_PARAM_construct_octet_string("info", const_cast<char*>(kInfo), sizeof kInfo - 1),
        OSSL_PARAM_construct_end()};
    const bool derived =
        ctx && EVP_KDF_derive(ctx, reinterpret_cast<unsigned char*>(out.data()), 32, params) > 0;
    EVP_KDF_CTX_free(ctx);
    if (!derived)
        throw EQvDFeException(
            QStringLiteral("Não foi possível derivar a chave dos segredos (OpenSSL)"));
    return out;
}

QString Encrypt(const QString& secret, const QString& key) {
    const QByteArray cipherKey = CipherKey(key);
    const QByteArray plain = secret.toUtf8();
    QByteArray nonce(kNonceSize, '\0');
    // GCM ciphertext is as long as the plain text, so the tag goes right after it, at
    // plain.size().
    QByteArray sealed(plain.size() + kTagSize, '\0');
    CipherContext c;
    int length = 0;
    int tail = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(cipherKey.constData());
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    // The order matters: cipher, then key and nonce, then the mark (a null output makes it
    // authenticated data only), then the secret, and the tag only after the final call.
    const bool done =
        c.ctx && RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceSize) == 1 &&
        EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, k,
                           reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
        EVP_EncryptUpdate(c.ctx, nullptr, &length,
                          reinterpret_cast<const unsigned char*>(kMark.constData()),
                          int(kMark.size())) == 1 &&
        EVP_EncryptUpdate(c.ctx, out, &length,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          int(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(c.ctx, out + length, &tail) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, out + plain.size()) == 1;
    if (!done)
        throw EQvDFeException(QStringLiteral("Não foi possível cifrar o segredo (OpenSSL)"));
    // A secret of 5 bytes gives 12 + 5 + 16 = 33 bytes, 44 Base64 characters, and 57 with the
    // mark.
    return QString::fromLatin1(kMark + (nonce + sealed).toBase64());
}

// The secret, or nothing when the tag does not seal it under this key.
std::optional<QString> Decrypt(const QString& stored, const QString& key) {
    const QByteArray bytes = QByteArray::fromBase64Encoding(stored.toLatin1().mid(kMark.size()),
                                                            QByteArray::AbortOnBase64DecodingErrors)
                                 .decoded;
    // Fewer than 28 bytes cannot hold nonce and tag; exactly 28 means an empty ciphertext and goes
    // on.
    if (key.isEmpty() || bytes.size() < kNonceSize + kTagSize)
        return std::nullopt;
    const QByteArray cipherKey = CipherKey(key);
    const QByteArray nonce = bytes.left(kNonceSize);
    const QByteArray sealed = bytes.mid(kNonceSize, bytes.size() - kNonceSize - kTagSize);
    QByteArray tag = bytes.right(kTagSize);
    QByteArray plain(sealed.size(), '\0');
    CipherContext c;
    int length = 0;
    int tail = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    // The final call is what checks the tag, so it must be set before it, and plain must not be
    // used until the whole chain has succeeded.
    const bool opened =
        c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr,
                           reinterpret_cast<const unsigned char*>(cipherKey.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
        EVP_DecryptUpdate(c.ctx, nullptr, &length,
                          reinterpret_cast<const unsigned char*>(kMark.constData()),
                          int(kMark.size())) == 1 &&
        EVP_DecryptUpdate(c.ctx, out, &length,
                          reinterpret_cast<const unsigned char*>(sealed.constData()),
                          int(sealed.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(c.ctx, out + length, &tail) == 1;
    if (!opened)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(plain);
    // Bytes that are not valid UTF-8 count as unreadable instead of giving a text with replacement
    // characters.
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString SecretForIni(const QString& secret, const QString& key, PlainForm plain) {
    if (secret.isEmpty())
        return QString();
    if (!key.isEmpty())
        return Encrypt(secret, key);
    // As Base64, "abc" is kept as "YWJj".
    return plain == PlainForm::Base64 ? QString::fromLatin1(secret.toUtf8().toBase64()) : secret;
}

QString SecretFromIni(const QString& stored, const QString& key, PlainForm plain,
                      QString* problem) {
    if (problem)
        problem->clear();
    // Stays without a value when reading fails, which keeps a failure apart from a secret that is
    // truly empty.
    std::optional<QString> secret;
    if (stored.startsWith(QLatin1String(kMark))) {
        secret = Decrypt(stored, key);
    } else if (IsOldScrambled(stored)) {
        if (!key.isEmpty() && stored.mid(1, 8) == KeyTag(key))
            secret = QString::fromUtf8(
                CombineWithKey(QByteArray::fromBase64(stored.mid(10).toLatin1()), key.toUtf8()));
    } else {
        // Neither mark: the text is taken as plain whatever the key, and no problem is reported.
        return plain == PlainForm::Base64
                   ? QString::fromUtf8(QByteArray::fromBase64(stored.toLatin1()))
                   : stored;
    }
    if (!secret && problem)
        *problem = kUnreadable;
    return secret.value_or(QString());
}

bool ScrambledSecret::Set(const QString& value) {
    // An empty key_ means nothing was set yet, so the first call stores even an empty value. Later
    // calls compare scrambled forms under the current key.
    if (!key_.isEmpty() && CombineWithKey(value, key_) == scrambled_)
        return false;
    // Nine digits, as "140509007" for 14:05:09.007. The key must change before the value is
    // combined, since Value() undoes it with key_.
    key_ = QTime::currentTime().toString(QStringLiteral("hhmmsszzz"));
    scrambled_ = CombineWithKey(value, key_);
    return true;
}

} // namespace qv::nfe
