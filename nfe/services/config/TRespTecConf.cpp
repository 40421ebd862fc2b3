/*
 * Copies the two fields and moves them to and from the INI section named by the owning settings,
 * so the group must be tied to a TConfiguracoes before it is saved or loaded.
 */
#include "nfe/services/config/TRespTecConf.h"

#include "nfe/services/config/TConfiguracoes.h"
#include "platform/files/IniFile.h"

namespace qv::nfe {

void TRespTecConf::AssignFrom(const TRespTecConf& other) {
    IdCSRT = other.IdCSRT;
    CSRT = other.CSRT;
}

void TRespTecConf::SaveToIni(qv::IniFile& ini) const {
    const QString section = Settings()->IniSection;
    if (section.isEmpty())
        return;
    ini.WriteInteger(section, QStringLiteral("IdCSRT"), IdCSRT);
    ini.WriteString(section, QStringLiteral("CSRT"), CSRT);
}

void TRespTecConf::LoadFromIni(const qv::IniFile& ini) {
    const QString section = Settings()->IniSection;
    // Without a section both fields keep their values.
    if (section.isEmpty())
        return;
    IdCSRT = ini.ReadInteger(section, QStringLiteral("IdCSRT"), IdCSRT);
    CSRT = ini.ReadString(section, QStringLiteral("CSRT"), CSRT);
}

} // namespace qv::nfe
