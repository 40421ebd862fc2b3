/*
 * Decides by digit count alone: 13 digits still give 'F'.
 */
#include "registries/ClientType.h"
#include "routines/DocumentNumbers.h"

namespace qv {

QChar ClientTypeOf(const QString& document) {
    return DocumentDigits(document).size() >= 14 ? QLatin1Char('J') : QLatin1Char('F');
}

} // namespace qv
