/*
 * Changes one user's password in the usuarios dataset. change first checks the current password
 * through currentMatches, then the new one, and writes only when every check has passed;
 * messageFor turns its outcome into text for the user.
 */
#include "app/PasswordChange.h"
#include "app/LoginCheck.h"
#include "data/Tdm.h"

namespace qv {

bool PasswordChange::currentMatches(const QString& typed) {
    if (!LoginCheck(dm_).findUser(user_, false))
        return false;
    // Reads senha from the row usuarios stands on, so findUser must run first.
    return LoginCheck::scramblePassword(typed) ==
           dm_.usuarios.fieldByName(QStringLiteral("senha")).value().toByteArray();
}

PasswordChange::Outcome PasswordChange::change(const QString& current, const QString& newPassword,
                                               const QString& confirmation) {
    if (!currentMatches(current))
        return Outcome::WrongCurrent;
    const QByteArray scrambled = LoginCheck::scramblePassword(newPassword);
    // Compared before the empty test: two empty entries give EmptyPassword, but one empty and one
    // filled give Different.
    if (scrambled != LoginCheck::scramblePassword(confirmation))
        return Outcome::Different;
    if (newPassword.isEmpty())
        return Outcome::EmptyPassword;
    if (newPassword.size() > LoginCheck::kPasswordLength)
        return Outcome::TooLong;
    Query& users = dm_.usuarios;
    // Reopened before the row is located again for writing; a user no longer found ends as
    // WrongCurrent.
    dm_.reopen(users);
    if (!users.locate(QStringLiteral("nome"), user_))
        return Outcome::WrongCurrent;
    users.edit();
    users.fieldByName(QStringLiteral("senha")).setValue(scrambled);
    try {
        users.post();
    } catch (...) {
        // Drops the pending edit before the error goes on to the caller.
        users.cancel();
        throw;
    }
    return Outcome::Changed;
}

QString PasswordChange::messageFor(Outcome outcome) {
    switch (outcome) {
    case Outcome::Changed:
        return QStringLiteral("Senha alterada com Sucesso");
    case Outcome::WrongCurrent:
        return QStringLiteral("Senha Inválida");
    case Outcome::Different:
        return QStringLiteral("Senhas diferentes");
    case Outcome::EmptyPassword:
        return QStringLiteral("Senha Obrigatória");
    case Outcome::TooLong:
        return QStringLiteral("A senha deve ter no máximo %1 caracteres")
            .arg(LoginCheck::kPasswordLength);
    }
    return QString();
}

} // namespace qv
