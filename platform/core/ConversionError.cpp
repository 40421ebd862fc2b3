/*
 * Words the conversion errors in one place; the factories return the error and leave the throwing
 * to the caller.
 */
#include "platform/core/ConversionError.h"

namespace qv {

ConversionError::~ConversionError() = default;

ConversionError ConversionError::notAFloat(const QString& text) {
    return ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

ConversionError ConversionError::notAnInteger(const QString& text) {
    return ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

ConversionError ConversionError::notADate(const QString& text) {
    return ConversionError(QStringLiteral("'%1' is not a valid date").arg(text));
}

ConversionError ConversionError::notANumberIn(const QString& field, const QString& shown) {
    // Both texts go through one arg call, so a "%2" inside the field name is not taken for a
    // placeholder.
    return ConversionError(
        QStringLiteral("%1: '%2' não é um número válido (use o formato 1.234,56)")
            .arg(field, shown));
}

} // namespace qv
