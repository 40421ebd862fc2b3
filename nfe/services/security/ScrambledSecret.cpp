#include "nfe/services/security/ScrambledSecret.h"

#include <QCryptographicHash>
#include <QTime>

namespace qv::nfe {

QString CombineWithKey(const QString& text, const QString& key) {
    if (key.isEmpty())
        return text;
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar k = key.at(i % key.size());
        if (result.at(i) != k)
            result[i] = QChar(char16_t(result.at(i).unicode() ^ k.unicode()));
    }
    return result;
}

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

const QLatin1Char kIniMark('$');

QString KeyTag(const QString& key) {
    return QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
}

} // namespace

QString ScrambleForIni(const QString& secret, const QString& key) {
    return kIniMark + KeyTag(key) + kIniMark +
           QString::fromLatin1(CombineWithKey(secret.toUtf8(), key.toUtf8()).toBase64());
}

bool IsScrambledForIni(const QString& stored) {
    return stored.size() >= 10 && stored.at(0) == kIniMark && stored.at(9) == kIniMark;
}

QString UnscrambleFromIni(const QString& stored, const QString& key) {
    if (!IsScrambledForIni(stored) || key.isEmpty() || stored.mid(1, 8) != KeyTag(key))
        return QString();
    return QString::fromUtf8(
        CombineWithKey(QByteArray::fromBase64(stored.mid(10).toLatin1()), key.toUtf8()));
}

QString SecretForIni(const QString& secret, const QString& key, PlainForm plain) {
    if (!key.isEmpty())
        return ScrambleForIni(secret, key);
    return plain == PlainForm::Base64 ? QString::fromLatin1(secret.toUtf8().toBase64()) : secret;
}

QString SecretFromIni(const QString& stored, const QString& key, PlainForm plain) {
    if (IsScrambledForIni(stored))
        return UnscrambleFromIni(stored, key);
    return plain == PlainForm::Base64 ? QString::fromUtf8(QByteArray::fromBase64(stored.toLatin1()))
                                      : stored;
}

bool ScrambledSecret::Set(const QString& value) {
    if (!key_.isEmpty() && CombineWithKey(value, key_) == scrambled_)
        return false;
    key_ = QTime::currentTime().toString(QStringLiteral("hhmmsszzz"));
    scrambled_ = CombineWithKey(value, key_);
    return true;
}

} // namespace qv::nfe
