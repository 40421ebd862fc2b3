#pragma once
#include "platform/files/DataFilesMove.h"

#include <QString>
#include <QStringList>

namespace qv {

// Older versions kept the shop's files beside the program, in its build
// folder, where a rebuild or a fresh clone lost them. They are moved once
// into the data folder.
class OlderDataFiles {
public:
    // The entries of the program's folder that are the shop's: all but what
    // the build itself puts there (programs, libraries, CMake's files and
    // folders, the schema packages it copies).
    static QStringList shopEntries(const QString& programFolder);
    // Moves them from `programFolder` into `dataFolder`.
    static DataFilesMove move(const QString& programFolder, const QString& dataFolder);
};

} // namespace qv
