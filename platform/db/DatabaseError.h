#pragma once
#include "platform/core/AppError.h"

namespace qv {

// A failure of the database layer, with a text fit to show the operator.
class DatabaseError : public AppError {
public:
    explicit DatabaseError(const QString& message, const QString& nativeCode = QString())
        : AppError(message), nativeCode_(nativeCode) {}
    // The server's error number as text ("1062"), empty when not from the server.
    const QString& nativeCode() const { return nativeCode_; }

private:
    QString nativeCode_;
};

// The server could not be reached safely: it offered no TLS, its certificate
// did not verify against the authority file or named another host, or no
// authority file was given for a server on another machine. Nothing of the
// account (no password) was sent. Trying again does not help: the message
// says what to check.
class InsecureServerError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The program does no work on this database (one of another version than
// the program's): the check the program runs on every session it opens
// refused it. Trying again does not help: the message says what to do, and
// the caption is the box's.
class RefusedDatabaseError : public DatabaseError {
public:
    RefusedDatabaseError(const QString& message, const QString& caption)
        : DatabaseError(message), caption_(caption) {}
    const QString& caption() const { return caption_; }

private:
    QString caption_;
};

} // namespace qv
