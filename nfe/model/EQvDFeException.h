#pragma once

#include <QString>

#include <stdexcept>

namespace qv::nfe {

// Exception of the electronic-invoice document stack: a message text and
// nothing else. The services layer derives its own exception from it.
class EQvDFeException : public std::runtime_error {
public:
    explicit EQvDFeException(const QString& message);

    // Same as the constructor; kept for raisers that build the text
    // themselves and want it carried untouched.
    static EQvDFeException CreateRaw(const QString& message);

    QString Message() const { return m_message; }

private:
    QString m_message;
};

} // namespace qv::nfe
