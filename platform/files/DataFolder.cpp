/*
 * Works out the data folder anew on each call: the override first, then the default, then the
 * folder the build names, so a setter takes effect at the next call.
 */
#include "platform/files/DataFolder.h"

#include <QDir>

namespace qv {
namespace {
// A static inside a function is built on first use, so static initialisers elsewhere may already
// call this.
QString& overridden() {
    static QString folder;
    return folder;
}
QString& defaultFolder() {
    static QString folder;
    return folder;
}
} // namespace

QString DataFolder() {
    if (!overridden().isEmpty())
        return overridden();
    if (!defaultFolder().isEmpty())
        return defaultFolder();
    return ShopDataFolder();
}

QString ShopDataFolder() {
    return QStringLiteral(QV_DATA_FOLDER);
}

void SetDataFolder(const QString& folder) {
    overridden() = folder;
}

void SetDefaultDataFolder(const QString& folder) {
    defaultFolder() = folder;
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
