#pragma once
#include "platform/db/TransactionGuard.h"

#include <chrono>
#include <type_traits>

namespace qv {

// Whether the server ended the transaction an error came from: a deadlock
// (1213) or a lock wait that timed out (1205).
bool EndedByServer(const DatabaseError& error);
// Transactions run again after the server ended them, in this process.
long long TransactionRetries();
void NoteTransactionRetry();
// Blocks until more than `count` transactions have been run again, or the
// timeout passes; true when they have. Lets another thread act at the moment
// a retry begins instead of guessing at it.
bool WaitForTransactionRetries(long long count, std::chrono::milliseconds timeout);

// Runs `work` as one transaction and commits it. When the server ends the
// transaction, all of it is rolled back and `work` runs once more from the
// start; a second such end is thrown as it came, with the server's code and
// the operator's message "Operação não concluída, tente novamente", and
// nothing written. Only the database work goes in `work`: a print, a send or
// a dialog comes after it returns. Inside a transaction already under way it
// just runs: the outer command owns the outcome and the retry.
template <class Work> auto RunTransaction(Connection& connection, Work&& work) {
    using Result = std::invoke_result_t<Work&>;
    if (connection.inTransaction())
        return work();
    for (int attempt = 1;; ++attempt) {
        try {
            TransactionGuard guard(connection);
            if constexpr (std::is_void_v<Result>) {
                work();
                guard.commit();
                return;
            } else {
                Result result = work();
                guard.commit();
                return result;
            }
        } catch (const DatabaseError& e) {
            if (!EndedByServer(e) || attempt > 1)
                throw;
            NoteTransactionRetry();
        }
    }
}

} // namespace qv
