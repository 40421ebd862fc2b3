#pragma once
#include <QString>

namespace qv {

// The folder of the files the shop keeps (the settings file and its key,
// the logo, suppliers' files, saved documents, spreadsheets, caches): the
// checkout's var/data, beside the database, which the build names and the
// set-up scripts use too. It lies outside every build folder, so no rebuild
// or fresh build touches it. Tests point it elsewhere.
QString DataFolder();
// The folder the build names, whatever a test set.
QString ShopDataFolder();
// Puts the data folder at `folder`; an empty text goes back to the default.
void SetDataFolder(const QString& folder);
// The default an empty SetDataFolder goes back to, the shop's folder unless
// set: the test programs set a scratch folder of their own at their start,
// so that no test reaches the shop's files.
void SetDefaultDataFolder(const QString& folder);
// `name` inside the data folder, which is created when missing.
QString DataFilePath(const QString& name);
// The folder trimmed and ending with "/"; an empty text stays empty.
QString WithTrailingSlash(const QString& folder);

} // namespace qv
