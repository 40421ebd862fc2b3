/*
 * Holds the exception's out-of-line destructor, which under common ABIs anchors its vtable here.
 */
#include "nfe/services/component/EQvNFeException.h"

namespace qv::nfe {

EQvNFeException::~EQvNFeException() = default;

} // namespace qv::nfe
