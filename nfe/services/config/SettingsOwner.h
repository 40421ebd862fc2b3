#pragma once

#include <QString>

namespace qv::nfe {

class TDFeSSL;

// What the settings ask of the component that owns them: its security
// façade, to which certificate, proxy, time-out and library settings are
// forwarded, and its model literal ("NFe", "NFCe"), used in folder names.
// Settings without an owner forward nothing.
class SettingsOwner {
public:
    virtual ~SettingsOwner() = default;
    // Null while the component is still being built.
    virtual TDFeSSL* OwnerSSL() = 0;
    virtual QString ModelLiteral() const = 0;
};

} // namespace qv::nfe
