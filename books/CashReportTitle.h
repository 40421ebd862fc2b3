#pragma once
#include <QString>

namespace qv {

// The title of the main till's cash report for a period, the dates as the
// closing windows show them ("05/03/2025").
inline QString CashReportTitle(const QString& start, const QString& end) {
    return QStringLiteral("Relatório do Caixa em: ") + start + QStringLiteral(" à ") + end;
}

} // namespace qv
