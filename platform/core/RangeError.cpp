#include "platform/core/RangeError.h"

namespace qv {

RangeError::~RangeError() = default;

} // namespace qv
