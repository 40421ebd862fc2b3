// The tests that make two sessions meet on a lock wait until the server
// shows both waiting. The full test run has many such tests looking at the
// server at once: a wait must be seen however often others look.
#include "platform/db/Connection.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/ServerState.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace qv;
using qv::test::TestDatabase;

TEST(LockWaits, AWaitIsSeenWhileOtherSessionsKeepReadingTheTransactionList) {
    const ConnectionSettings settings = TestDatabase::shared().settings();
    Connection holder;
    holder.setSettings(settings);
    holder.run(QStringLiteral("DELETE FROM clientes"));
    holder.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (1, 'F', 'ANA')"));

    // Readers of the server's transaction table, as other tests running
    // beside this one are, with no pause between their reads.
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            Connection reader;
            reader.setSettings(settings);
            while (!done) {
                reader.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.INNODB_TRX"));
                ++reads;
            }
        });
    // They are all reading before the wait begins.
    while (reads < 40)
        std::this_thread::yield();

    TransactionGuard held(holder);
    holder.run(QStringLiteral("SELECT nome FROM clientes WHERE codigo = 1 FOR UPDATE"));
    std::atomic<qlonglong> session{0};
    std::atomic<bool> finished{false};
    std::thread waiter([&] {
        Connection other;
        other.setSettings(settings);
        session = other.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        try {
            other.run(QStringLiteral("UPDATE clientes SET nome = 'BIA' WHERE codigo = 1"));
        } catch (const DatabaseError&) {
            // Waited until the server's lock time-out: never seen.
        }
        finished = true;
    });

    Connection watcher;
    watcher.setSettings(settings);
    const bool seen = qv::test::waitForLockWaits(watcher, {&session}, &finished);
    held.commit();
    waiter.join();
    done = true;
    for (std::thread& r : readers)
        r.join();
    EXPECT_TRUE(seen) << "the update should have been seen waiting on the held row";
}
