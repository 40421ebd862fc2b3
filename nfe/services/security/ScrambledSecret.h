#pragma once

#include <QByteArray>
#include <QString>

namespace qv::nfe {

// Exclusive-or of each character (or byte) with the key character at the
// same position, the key repeated over the text; a character equal to its
// key character stays as it is, so the result never holds a zero. Applying
// it twice with the same key gives the text back. An empty key leaves the
// text as it is.
QString CombineWithKey(const QString& text, const QString& key);
QByteArray CombineWithKey(const QByteArray& bytes, const QByteArray& key);

// A secret as a settings INI file keeps it under a key held apart from the
// file: "$", eight hexadecimal digits that tell the key, "$", then the secret
// combined with the key in Base64. The mark lets a reader tell this form from
// the plain forms older files hold.
QString ScrambleForIni(const QString& secret, const QString& key);
bool IsScrambledForIni(const QString& stored);
// The secret of a text of that form; empty when it was scrambled with
// another key (a key lost or replaced), so that nothing wrong is used.
QString UnscrambleFromIni(const QString& stored, const QString& key);

// How a file without a key, or an older file, keeps a secret.
enum class PlainForm { Text, Base64 };
// The secret as the INI keeps it: scrambled under `key`, or in its plain
// form when there is no key.
QString SecretForIni(const QString& secret, const QString& key, PlainForm plain);
// The secret of what the INI keeps: unscrambled, or read from its plain form.
QString SecretFromIni(const QString& stored, const QString& key, PlainForm plain);

// A secret (a certificate password) that is never kept in plain text: it is
// held combined with a key drawn from the time of day when it is set.
class ScrambledSecret {
public:
    QString Value() const { return CombineWithKey(scrambled_, key_); }
    // Stores the value under a new key; false, and nothing changes, when
    // the value is the one already held.
    bool Set(const QString& value);
    // The stored form, for tests that the value is not kept in plain text.
    QString Scrambled() const { return scrambled_; }

private:
    QString key_;
    QString scrambled_;
};

} // namespace qv::nfe
