#pragma once

namespace qv::nfe {

class TConfiguracoes;
class TDFeSSL;

// Base of the five groups of the settings: each knows the settings object
// that holds it, and through it the owning component's security façade.
class SettingsGroup {
public:
    SettingsGroup() = default;
    virtual ~SettingsGroup() = default;
    SettingsGroup(const SettingsGroup&) = delete;
    SettingsGroup& operator=(const SettingsGroup&) = delete;

    TConfiguracoes* Settings() const { return settings_; }

protected:
    // The owning component's façade; null without an owner or while the
    // component is being built.
    TDFeSSL* SSL() const;

private:
    friend class TConfiguracoes;
    TConfiguracoes* settings_ = nullptr;
};

} // namespace qv::nfe
