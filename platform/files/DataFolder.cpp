#include "platform/files/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv {
namespace {
QString& overridden() {
    static QString folder;
    return folder;
}
} // namespace

QString DataFolder() {
    if (!overridden().isEmpty())
        return overridden();
    const QString beside = QCoreApplication::applicationDirPath();
    if (QFileInfo(beside).isWritable())
        return beside;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void SetDataFolder(const QString& folder) {
    overridden() = folder;
}

QString DataFilePath(const QString& name) {
    const QString folder = DataFolder();
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

QString WithTrailingSlash(const QString& folder) {
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty() || trimmed.endsWith(QLatin1Char('/')))
        return trimmed;
    return trimmed + QLatin1Char('/');
}

} // namespace qv
