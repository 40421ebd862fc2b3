#pragma once
#include "platform/db/Connection.h"

#include <atomic>
#include <initializer_list>

namespace qv::test {

// Waits, looking at the server's own transaction list, until every session
// of `sessions` (connection ids; 0 while a thread has not said its id yet)
// is blocked on a row lock, or a minute has passed on a loaded machine.
// The server refreshes that list only after 0.1 s without readers, so the
// looks are spaced wider than that. False when they never all waited, or
// when `gaveUp` turns true first (a session that finished without waiting).
bool waitForLockWaits(Connection& watcher,
                      std::initializer_list<const std::atomic<qlonglong>*> sessions,
                      const std::atomic<bool>* gaveUp = nullptr);

} // namespace qv::test
