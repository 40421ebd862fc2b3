#include "nfe/services/security/ScrambledSecret.h"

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

bool ScrambledSecret::Set(const QString& value) {
    if (!key_.isEmpty() && CombineWithKey(value, key_) == scrambled_)
        return false;
    key_ = QTime::currentTime().toString(QStringLiteral("hhmmsszzz"));
    scrambled_ = CombineWithKey(value, key_);
    return true;
}

} // namespace qv::nfe
