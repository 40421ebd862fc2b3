#pragma once

#include "nfe/services/config/SettingsGroup.h"

#include <QString>

namespace qv {
class IniFile;
}

namespace qv::nfe {

// The technical responsible's token id and token, handed to the writer.
class TRespTecConf : public SettingsGroup {
public:
    int IdCSRT = 0;
    QString CSRT;

    virtual void AssignFrom(const TRespTecConf& other);
    virtual void SaveToIni(qv::IniFile& ini) const;
    virtual void LoadFromIni(const qv::IniFile& ini);
};

} // namespace qv::nfe
