#pragma once

#include "platform/files/IniFile.h"

namespace qv::nfe {

// Enumerations are stored in the settings INI by their ordinal. A stored
// number outside the enumeration (a file edited by hand) keeps the current
// value.
template <typename Enum>
Enum ReadIniEnum(const qv::IniFile& ini, const QString& section, const QString& key, Enum current,
                 int valueCount) {
    const int value = ini.ReadInteger(section, key, int(current));
    return value >= 0 && value < valueCount ? Enum(value) : current;
}

template <typename Enum>
void WriteIniEnum(qv::IniFile& ini, const QString& section, const QString& key, Enum value) {
    ini.WriteInteger(section, key, int(value));
}

} // namespace qv::nfe
