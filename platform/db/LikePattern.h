#pragma once
#include <QString>

namespace qv {

// Text typed by the operator inside a LIKE pattern: "%", "_" and the escape
// character itself are taken literally. Use with "LIKE ? ESCAPE '!'".
QString LikeEscaped(const QString& text);

} // namespace qv
