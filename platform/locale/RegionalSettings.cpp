/*
 * Keeps the settings in one function-local static that install and reset overwrite in place, so a
 * reference from current() sees later changes.
 */
#include "platform/locale/RegionalSettings.h"

namespace qv {
namespace {
RegionalSettings& instance() {
    static RegionalSettings settings;
    return settings;
}
} // namespace

const RegionalSettings& RegionalSettings::current() {
    return instance();
}
void RegionalSettings::install(const RegionalSettings& settings) {
    instance() = settings;
}
void RegionalSettings::reset() {
    instance() = RegionalSettings{};
}

} // namespace qv
