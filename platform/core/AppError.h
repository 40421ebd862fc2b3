#pragma once

#include <QString>
#include <stdexcept>

namespace qv {

// Base of the errors our own routines throw. It carries the message as the
// user will see it (Portuguese or as the routine words it); what() gives the
// same text in UTF-8 so a plain catch of std::exception still reads it.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message);
    ~AppError() override;

    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

} // namespace qv
