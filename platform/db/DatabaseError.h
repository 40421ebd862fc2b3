#pragma once
#include <QString>
#include <stdexcept>

namespace qv {

// A failure of the database layer, with a text fit to show the operator.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, const QString& nativeCode = QString())
        : std::runtime_error(message.toStdString()), message_(message), nativeCode_(nativeCode) {}
    const QString& message() const { return message_; }
    // The server's error number as text ("1062"), empty when not from the server.
    const QString& nativeCode() const { return nativeCode_; }

private:
    QString message_;
    QString nativeCode_;
};

} // namespace qv
