#pragma once
#include <QString>

namespace qv {

// The folder of the files the program keeps beside itself (spreadsheets it
// writes or imports, caches): the executable's folder when it can be written,
// otherwise the user's data folder. Tests point it elsewhere.
QString DataFolder();
// Puts the data folder at `folder`; an empty text goes back to the rule above.
void SetDataFolder(const QString& folder);
// `name` inside the data folder, which is created when missing.
QString DataFilePath(const QString& name);
// The folder trimmed and ending with "/"; an empty text stays empty.
QString WithTrailingSlash(const QString& folder);

} // namespace qv
