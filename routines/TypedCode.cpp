/*
 * Converts trimmed text to an int; empty, non-numeric or overflowing text gives nothing.
 */
#include "routines/TypedCode.h"

namespace qv {

std::optional<int> ParseTypedCode(const QString& typed) {
    bool ok = false;
    const int code = typed.trimmed().toInt(&ok);
    return ok ? std::optional<int>(code) : std::nullopt;
}

} // namespace qv
