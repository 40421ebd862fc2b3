#pragma once
#include <QByteArray>
#include <QString>

namespace qv {

class Tdm;

// The name and password check shared by the login, the user switch and the
// password change, over the shared dataset `usuarios`. Names are matched
// exactly (they are stored in upper case); passwords are compared in their
// scrambled form.
class LoginCheck {
public:
    // The width of `usuarios.senha`. Scrambling keeps the length, so every
    // password field takes at most this many characters: a longer password
    // could be typed in one window and never match in another.
    static constexpr int kPasswordLength = 6;

    explicit LoginCheck(Tdm& dm) : dm_(dm) {}

    // Finds the user and makes its row current. `reload` closes and reopens
    // `usuarios` first (the login); otherwise it is only opened when closed
    // (the user switch).
    bool findUser(const QString& name, bool reload);
    // Whether `typedPassword`, scrambled, is the stored password of `name`.
    // An empty name never matches.
    bool passwordMatches(const QString& name, const QString& typedPassword);

    // The stored form of a typed password: its upper-case Latin-1 bytes
    // scrambled in mode "cript" with the shop's key.
    static QByteArray scramblePassword(const QString& typedPassword);
    // Both ends cut of blanks and control characters.
    static QByteArray trimmed(const QByteArray& bytes);

private:
    Tdm& dm_;
};

} // namespace qv
