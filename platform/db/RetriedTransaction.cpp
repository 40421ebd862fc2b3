#include "platform/db/RetriedTransaction.h"

#include <atomic>

namespace qv {
namespace {
std::atomic<long long> retried{0};
}

bool EndedByServer(const DatabaseError& error) {
    return EndsTransaction(error.nativeCode());
}

long long TransactionRetries() {
    return retried.load();
}

void NoteTransactionRetry() {
    retried.fetch_add(1);
}

} // namespace qv
