#pragma once
#include "platform/db/Connection.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>

namespace qv::test {

// Waits, looking at the storage engine's own report of its transactions,
// until every session of `sessions` (connection ids; 0 while a thread has
// not said its id yet) is blocked on a row lock, or a minute has passed on
// a loaded machine. False when they never all waited, or when `gaveUp`
// turns true first (a session that finished without waiting).
bool waitForLockWaits(Connection& watcher,
                      std::initializer_list<const std::atomic<qlonglong>*> sessions,
                      const std::atomic<bool>* gaveUp = nullptr);

// Waits until a session on database `db`, other than `known` and the
// watcher's own, is blocked on a row lock: its connection id, or 0 when
// none was within a minute on a loaded machine or `gaveUp` turned true
// first. The sessions on the database are read again at every look, so a
// session that connected after the call is seen.
qlonglong waitForALockWaitOn(Connection& watcher, const QString& db, const QVariantList& known,
                             const std::atomic<bool>* gaveUp = nullptr);

// The same for sessions waiting on a named lock (GET_LOCK), seen in the
// server's process list.
bool waitForNamedLockWaits(Connection& watcher,
                           std::initializer_list<const std::atomic<qlonglong>*> sessions,
                           const std::atomic<bool>* gaveUp = nullptr);

// Waits, looking at the server's own state, until `count` (a statement that
// gives one number, with `values` bound) gives `expected`, or a minute has
// passed on a loaded machine. False when it never did.
bool waitForCount(Connection& watcher, const QString& count, const QVariantList& values,
                  int expected);

// Waits until `holds` (a look at the server's own state, or at a process
// that gave up) says so, or `limit` has passed on a loaded machine. False
// when it never did.
bool waitForServerState(const std::function<bool()>& holds,
                        std::chrono::milliseconds limit = std::chrono::minutes(1));

enum class WaitOn { RowLock, NamedLock };

// Runs `step(0, id)` and `step(1, id)` on two threads (each opens its own
// session and stores its connection id in `id`); once both wait on the kind
// of lock given, or one has finished without waiting, calls `release`, then
// joins them. True when both waited.
bool runTwoWaiting(Connection& watcher, WaitOn lock,
                   const std::function<void(int, std::atomic<qlonglong>&)>& step,
                   const std::function<void()>& release);

} // namespace qv::test
