#pragma once

#include "platform/core/ConversionError.h"

#include <QString>
#include <functional>

namespace qv::test {

// The message of the ConversionError `step` throws, as the window would show
// it; "(no refusal)" when the step goes through.
inline QString conversionRefusal(const std::function<void()>& step) {
    try {
        step();
    } catch (const ConversionError& e) {
        return e.message();
    }
    return QStringLiteral("(no refusal)");
}

} // namespace qv::test
