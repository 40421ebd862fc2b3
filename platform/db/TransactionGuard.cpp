/*
 * Ties a database transaction to a scope through flags set by the constructor and commit().
 */
#include "platform/db/TransactionGuard.h"

namespace qv {

TransactionGuard::TransactionGuard(Connection& connection) : conn_(connection) {
    if (!conn_.inTransaction()) {
        conn_.beginTransaction();
        owner_ = true;
    }
}

TransactionGuard::~TransactionGuard() {
    if (owner_ && !done_) {
        // An exception leaving a destructor would end the program, so a failed rollback stops
        // here.
        try {
            conn_.rollback();
        } catch (...) {
        }
    }
}

void TransactionGuard::commit() {
    done_ = true;
    if (owner_)
        conn_.commit();
}

} // namespace qv
