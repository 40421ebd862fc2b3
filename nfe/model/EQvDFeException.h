#pragma once

#include "platform/core/AppError.h"

#include <QString>

namespace qv::nfe {

// Exception of the electronic-invoice document stack: a message text and
// nothing else. It is one of the program's errors, so a caller that catches
// qv::AppError catches it too. The services layer derives its own exception
// from it.
class EQvDFeException : public AppError {
public:
    explicit EQvDFeException(const QString& message);
    ~EQvDFeException() override;

    // Same as the constructor; kept for raisers that build the text
    // themselves and want it carried untouched.
    static EQvDFeException CreateRaw(const QString& message);

    QString Message() const { return message(); }
};

} // namespace qv::nfe
