/*
 * Stages lock waits between database sessions so that tests can check what a counter does while
 * another holds a number or a note. One function keeps an inserted number uncommitted until two
 * sessions have been run against it; the other holds the counters' row in a second thread while
 * the caller's own session makes its attempt. Connection ids are shared through atomics, because
 * the side that watches for waits is not the side that waits.
 */
#include "tests/support/TwoCounters.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/ServerState.h"
#include "tests/support/TestDatabase.h"

#include <atomic>
#include <future>
#include <thread>

namespace qv::test {

bool twoCountersWhileANumberIsHeld(Tdm& holder, const QString& held,
                                   const std::function<void(int, Tdm& counter)>& step) {
    TransactionGuard holding(holder.ZConnection1);
    holder.ZConnection1.run(QStringLiteral("INSERT INTO documento_gerado (numero) VALUES (?)"),
                            {held});
    return runTwoWaiting(
        holder.ZConnection1, WaitOn::RowLock,
        [&](int i, std::atomic<qlonglong>& session) {
            // Each step opens its own connection, since a session does not wait on row locks it
            // holds itself.
            Tdm counter(TestDatabase::shared().settings());
            session =
                counter.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            try {
                step(i, counter);
            } catch (const std::exception&) {
                // Left as it was: the caller's checks name it.
            }
        },
        [&] { holding.commit(); });
}

bool attemptWhileANoteIsHeld(Connection& mine, const std::function<void(Connection&)>& hold,
                             const std::function<void()>& attempt, QString& refused) {
    // Read before the thread starts: once `attempt` runs, this connection may be blocked and
    // unable to answer.
    std::atomic<qlonglong> session{
        mine.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong()};
    std::atomic<bool> finished{false};
    std::atomic<bool> waited{false};
    std::promise<void> held;
    std::thread holder([&] {
        bool holding = false;
        try {
            Tdm other(TestDatabase::shared().settings());
            TransactionGuard guard(other.ZConnection1);
            ShopParameters::lockCounters(other.ZConnection1);
            holding = true;
            held.set_value();
            // The note is written only once `mine` waits: what it waits on
            // is then the counters' row alone, never the note's.
            waited = waitForLockWaits(other.ZConnection1, {&session}, &finished);
            hold(other.ZConnection1);
            guard.commit();
        } catch (const std::exception&) {
            // Nothing held: `waited` stays false for the caller to see.
            if (!holding)
                held.set_value();
        }
    });
    // Without this wait `attempt` could run before the row is locked and finish with nothing to
    // wait on.
    held.get_future().wait();
    try {
        attempt();
    } catch (const AppError& e) {
        refused = e.message();
    }
    // Set before the join, so a holder still watching for a wait that never came can stop.
    finished = true;
    holder.join();
    return waited;
}

} // namespace qv::test
