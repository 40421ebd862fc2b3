#include "nfe/model/EQvDFeException.h"

namespace qv::nfe {

EQvDFeException::EQvDFeException(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

EQvDFeException EQvDFeException::CreateRaw(const QString& message) {
    return EQvDFeException(message);
}

} // namespace qv::nfe
