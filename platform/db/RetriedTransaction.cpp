/*
 * Keeps one process-wide count of transactions run again, guarded by a mutex, and wakes waiting
 * threads whenever it grows.
 */
#include "platform/db/RetriedTransaction.h"

#include <condition_variable>
#include <mutex>

namespace qv {
namespace {
std::mutex retriedLock;
std::condition_variable retriedChanged;
long long retried = 0;
} // namespace

bool EndedByServer(const DatabaseError& error) {
    return EndsTransaction(error.nativeCode());
}

long long TransactionRetries() {
    const std::lock_guard lock(retriedLock);
    return retried;
}

void NoteTransactionRetry() {
    {
        const std::lock_guard lock(retriedLock);
        ++retried;
    }
    retriedChanged.notify_all();
}

bool WaitForTransactionRetries(long long count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(retriedLock);
    // The count itself is tested, so a retry noted before the wait begins is not missed.
    return retriedChanged.wait_for(lock, timeout, [&] { return retried > count; });
}

} // namespace qv
