/*
 * Converts dates to and from one fixed ten-character text.
 */
#include "platform/locale/DateText.h"

namespace qv {

QDate DateOfText(const QString& text) {
    // Blanks mean a half-filled field, so "01/ 2/2024" is refused before parsing.
    if (text.size() != 10 || text.contains(QLatin1Char(' ')))
        return QDate();
    return QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
}

QString TextOfDate(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace qv
