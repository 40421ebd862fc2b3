#pragma once
#include <QString>

namespace qv {

class Tdm;

// The logged-in user's change of his own password.
class PasswordChange {
public:
    enum class Outcome {
        Changed,
        WrongCurrent,  // "Senha Inválida"
        Different,     // "Senhas diferentes"
        EmptyPassword, // "Senha Obrigatória"
        TooLong,       // longer than the stored password (LoginCheck::kPasswordLength)
    };

    PasswordChange(Tdm& dm, const QString& userName) : dm_(dm), user_(userName) {}

    // Whether `typed` is the user's current password (compared scrambled).
    bool currentMatches(const QString& typed);
    // Checks the current password and the two new ones and stores the new
    // one scrambled.
    Outcome change(const QString& current, const QString& newPassword, const QString& confirmation);

    static QString messageFor(Outcome outcome);

private:
    Tdm& dm_;
    QString user_;
};

} // namespace qv
