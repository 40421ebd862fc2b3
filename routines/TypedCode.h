#pragma once
#include <QString>
#include <optional>

namespace qv {

// A code the operator typed (client, product, salesperson...) as the whole
// number it must be, blanks around it ignored; nothing when it is not one, so
// the caller says its own "not found" and sends no query.
std::optional<int> ParseTypedCode(const QString& typed);

} // namespace qv
