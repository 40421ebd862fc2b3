#include "app/RangeError.h"

namespace qv {

RangeError::~RangeError() = default;

} // namespace qv
