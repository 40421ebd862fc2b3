/*
 * Checks a login by scrambling the typed password and comparing it with the stored bytes, so the
 * stored form is never turned back.
 */
#include "app/LoginCheck.h"
#include "app/PasswordScramble.h"
#include "data/Tdm.h"

namespace qv {

bool LoginCheck::findUser(const QString& name, bool reload) {
    if (reload) {
        dm_.reopen(dm_.usuarios);
    } else if (!dm_.usuarios.isActive()) {
        dm_.usuarios.open();
    }
    return dm_.usuarios.locate(QStringLiteral("nome"), name);
}

bool LoginCheck::passwordMatches(const QString& name, const QString& typedPassword) {
    if (name.isEmpty() || !findUser(name, false))
        return false;
    // This reads the row that findUser has just made current.
    const QByteArray stored =
        dm_.usuarios.fieldByName(QStringLiteral("senha")).value().toByteArray();
    return trimmed(scramblePassword(typedPassword)) == trimmed(stored);
}

QByteArray LoginCheck::scramblePassword(const QString& typedPassword) {
    // Upper-casing comes first, so "abc" and "ABC" give the same stored form.
    return ScrambleText(typedPassword.toUpper().toLatin1(), QByteArray(PasswordScrambleKey),
                        QStringLiteral("cript"));
}

QByteArray LoginCheck::trimmed(const QByteArray& bytes) {
    qsizetype from = 0;
    qsizetype to = bytes.size();
    // The cast matters because scrambled bytes can be 0x80 or above: as signed char they would be
    // negative and be cut like blanks.
    while (from < to && static_cast<unsigned char>(bytes.at(from)) <= ' ')
        ++from;
    while (to > from && static_cast<unsigned char>(bytes.at(to - 1)) <= ' ')
        --to;
    return bytes.mid(from, to - from);
}

} // namespace qv
