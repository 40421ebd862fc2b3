#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// The key every caller scrambles passwords with. Only its length (15) takes
// part in the result, but all callers pass this one so that stored passwords
// keep matching.
inline constexpr char PasswordScrambleKey[] = "QVOTICAKEYSENHA";
static_assert(sizeof(PasswordScrambleKey) - 1 == 15, "the scrambling key has 15 letters");

// Reversible per-position byte shift that stores passwords in usuarios.senha.
//
// Works on bytes: `text` is the raw byte content of the column (or of the
// typed password encoded as Latin-1), and the result has exactly as many
// bytes, each shifted modulo 256. The result may hold any byte value
// (including controls and bytes above 127), so it must be stored and compared
// as bytes, never passed through a UTF-8 QString.
//
// At position p (from 1) the shift is k = (p mod L, or L when that is 0) + 7,
// L being the key's length. Mode exactly "descript" adds k; any other mode
// (callers pass "cript") subtracts it. Scrambling with "cript" and then with
// "descript" and a key of the same length gives back the original bytes.
//
// Throws AppError for an empty key (no shift can be derived).
QByteArray ScrambleText(const QByteArray& text, const QByteArray& key, const QString& mode);

} // namespace qv
