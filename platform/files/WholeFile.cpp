#include "platform/files/WholeFile.h"

#include "platform/core/AppError.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace qv {

void WriteWholeFile(const QString& fileName, const QByteArray& bytes, bool ownerOnly) {
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    // The temporary file takes the mode before anything is written to it;
    // the rename then carries it over the old file.
    const bool opened =
        file.open(QIODevice::WriteOnly) &&
        (!ownerOnly || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The flush is checked before the rename: a write cut short (a full
    // disk) is reported there, and commit alone would not see it.
    if (!opened || file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        throw AppError(QStringLiteral("Erro ao gravar o arquivo ") + fileName +
                       QStringLiteral(": ") + file.errorString());
}

} // namespace qv
