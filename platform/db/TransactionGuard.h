#pragma once
#include "platform/db/Connection.h"

namespace qv {

// Runs a multi-statement command as one transaction: begun on construction,
// rolled back on destruction unless commit() was called. A guard made while
// a transaction is already under way joins it and leaves the outcome to the
// outer guard, so helpers can be called both alone and inside larger steps.
class TransactionGuard {
public:
    explicit TransactionGuard(Connection& connection);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    void commit();
    bool owner() const { return owner_; }

private:
    Connection& conn_;
    bool owner_ = false;
    bool done_ = false;
};

} // namespace qv
