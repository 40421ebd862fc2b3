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

} // namespace qv
