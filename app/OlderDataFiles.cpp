/*
 * Sorts the shop's files from build products in the program's folder, first by name and then by
 * content, and hands the remaining names to MoveDataFiles.
 */
#include "app/OlderDataFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qv {

namespace {

// A program or library the build links is an ELF file; no file of the shop is.
bool IsBuiltBinary(const QFileInfo& entry) {
    // A file that cannot be opened counts as no binary and stays in the list. The literal is split
    // because the E would otherwise be read as part of the hex escape.
    QFile file(entry.filePath());
    return entry.isFile() && file.open(QIODevice::ReadOnly) &&
           file.read(4) == "\x7f"
                           "ELF";
}

} // namespace

QStringList OlderDataFiles::shopEntries(const QString& programFolder) {
    static const QRegularExpression built(QStringLiteral(
        "^(CMakeFiles|Schemas|Makefile|.*_autogen|.*\\.cmake|.*\\.a|.*\\.so(\\..*)?|\\..*)$"));
    QStringList names;
    const QFileInfoList entries =
        QDir(programFolder)
            .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                           QDir::Name);
    // The name test runs first, so files it rules out are not opened.
    for (const QFileInfo& entry : entries)
        if (!built.match(entry.fileName()).hasMatch() && !IsBuiltBinary(entry))
            names << entry.fileName();
    return names;
}

DataFilesMove OlderDataFiles::move(const QString& programFolder, const QString& dataFolder) {
    return MoveDataFiles(programFolder, dataFolder, shopEntries(programFolder));
}

} // namespace qv
