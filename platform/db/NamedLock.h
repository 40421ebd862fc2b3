#pragma once
#include <QString>

namespace qv {

class Connection;

// A server-wide lock by name (GET_LOCK) held by the session until the guard
// goes. Take it before the transaction it protects begins: the transaction's
// reads then see whatever the previous holder committed, and the lock is
// let go only after this transaction has ended. Throws DatabaseError when
// the lock cannot be had within the time-out.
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
