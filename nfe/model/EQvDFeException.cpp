/*
 * Builds the exception by handing its message text to AppError, adding no state of its own.
 */
#include "nfe/model/EQvDFeException.h"

namespace qv::nfe {

EQvDFeException::EQvDFeException(const QString& message) : AppError(message) {}

EQvDFeException::~EQvDFeException() = default;

EQvDFeException EQvDFeException::CreateRaw(const QString& message) {
    return EQvDFeException(message);
}

} // namespace qv::nfe
