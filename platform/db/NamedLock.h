#pragma once
#include <QString>

namespace qv {

class Connection;

// A server-wide lock by name (GET_LOCK) held by the session until the guard
// goes. Take it before the transaction it protects reads anything (as its
// first statement, or before it begins): its reads then see whatever the
// previous holder committed. Keep the guard until the transaction has ended.
// A session the server ends lets go of its locks, so a transaction run again
// takes its lock again. Throws DatabaseError when the lock cannot be had
// within the time-out.
class NamedLock {
public:
    NamedLock(Connection& connection, const QString& name, int timeoutSeconds = 50);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

private:
    Connection& conn_;
    QString name_;
};

} // namespace qv
