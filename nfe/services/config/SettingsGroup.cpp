/*
 * Reaches the security façade through the settings object, or gives null without one.
 */
#include "nfe/services/config/SettingsGroup.h"

#include "nfe/services/config/TConfiguracoes.h"

namespace qv::nfe {

TDFeSSL* SettingsGroup::SSL() const {
    return settings_ ? settings_->SSL() : nullptr;
}

} // namespace qv::nfe
