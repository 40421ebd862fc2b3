#pragma once
#include <QString>

namespace qv {

// The program's title: the main window's caption and that of its plain messages.
inline const QString kApplicationTitle =
    QStringLiteral("Quorvin Otica - Sistema Integrado de Gestão");

} // namespace qv
