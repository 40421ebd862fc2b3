#pragma once

#include "platform/core/AppError.h"

namespace qv {

// A value outside the range a routine accepts (for example an amount that
// cannot be written in words). The message is meant to be shown as it is.
class RangeError : public AppError {
public:
    using AppError::AppError;
    ~RangeError() override;
};

} // namespace qv
