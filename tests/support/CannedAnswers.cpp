/*
 * Loads UTF-8 test answers from files under QV_ANSWERS_DIR.
 */
#include "tests/support/CannedAnswers.h"

#include <QFile>

namespace qv::test {

QString CannedAnswerPath(const QString& fileName) {
    // The macro must expand to a string literal.
    return QStringLiteral(QV_ANSWERS_DIR "/") + fileName;
}

QString CannedAnswer(const QString& fileName) {
    QFile file(CannedAnswerPath(fileName));
    // An open failure yields only a null string.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace qv::test
