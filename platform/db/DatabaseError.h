#pragma once
#include "platform/core/AppError.h"

namespace qv {

// A failure of the database layer, with a text fit to show the operator.
class DatabaseError : public AppError {
public:
    explicit DatabaseError(const QString& message, const QString& nativeCode = QString())
        : AppError(message), nativeCode_(nativeCode) {}
    // The server's error number as text ("1062"), empty when not from the server.
    const QString& nativeCode() const { return nativeCode_; }

private:
    QString nativeCode_;
};

} // namespace qv
