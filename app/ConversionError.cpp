/*
 * Holds the one definition of ConversionError's destructor, which is defaulted.
 */
#include "app/ConversionError.h"

namespace qv {

ConversionError::~ConversionError() = default;

} // namespace qv
