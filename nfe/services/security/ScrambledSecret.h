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

// How a file without a key, or an older file, keeps a secret.
enum class PlainForm { Text, Base64 };
// The secret as a settings INI file keeps it under a key held apart from the
// file (the text of the key file): "$AES-256-GCM$", then in Base64 a fresh
// nonce, the secret encrypted with AES-256-GCM under a key derived from it
// (HKDF-SHA256) and the tag that seals both. Without a key, the plain form;
// an empty secret is kept empty.
QString SecretForIni(const QString& secret, const QString& key, PlainForm plain);
// The secret of what the INI keeps: decrypted, or read from the forms older
// files hold (the secret combined with the key, "$<key tag>$<Base64>", or
// plain). A secret that cannot be read back (its key missing or another
// one, or the text changed) is never guessed at: it reads empty, and
// `problem`, when given, receives why in Portuguese ("" when it was read).
QString SecretFromIni(const QString& stored, const QString& key, PlainForm plain,
                      QString* problem = nullptr);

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
