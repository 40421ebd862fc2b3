/*
 * Stores the message twice, as UTF-8 for what() and as QString.
 */
#include "platform/core/AppError.h"

namespace qv {

AppError::AppError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

AppError::~AppError() = default;

} // namespace qv
