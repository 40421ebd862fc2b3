// Statements read ahead on a session of their own.
#include "platform/db/ReadAhead.h"
#include "tests/support/DelayRelay.h"
#include "tests/support/ServerState.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestDatabase;

namespace {

ReadAhead::Statement statement(const QString& sql, const QVariantList& values = {}) {
    return {sql, values};
}

} // namespace

TEST(ReadAhead, RowsComeInOrderWithTheirColumnsAndValues) {
    ReadAhead ahead(TestDatabase::shared().settings(),
                    {statement(QStringLiteral("select ? as n, 'Ação' as t"), {7}),
                     statement(QStringLiteral("select seq from seq_1_to_1000")),
                     statement(QStringLiteral("select CAST(12.5 AS DECIMAL(10,2)) as v, "
                                              "DATE '2025-03-31' as d, NULL as z"))});
    const std::optional<ReadRows> first = ahead.take(0);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->rows.size(), 1u);
    EXPECT_EQ(first->columns.fieldName(1), QStringLiteral("t"));
    EXPECT_EQ(first->rows[0][0].toInt(), 7);
    EXPECT_EQ(first->rows[0][1].toString(), QStringLiteral("Ação"));
    const std::optional<ReadRows> many = ahead.take(1);
    ASSERT_TRUE(many);
    ASSERT_EQ(many->rows.size(), 1000u);
    EXPECT_EQ(many->rows.back()[0].toInt(), 1000);
    const std::optional<ReadRows> typed = ahead.take(2);
    ASSERT_TRUE(typed);
    EXPECT_DOUBLE_EQ(typed->rows[0][0].toDouble(), 12.5);
    EXPECT_EQ(typed->rows[0][1].toDate(), QDate(2025, 3, 31));
    EXPECT_TRUE(typed->rows[0][2].isNull());
}

// What the session cannot read is left to the caller: nothing comes for it
// nor for what follows, and asking does not wait for ever.
TEST(ReadAhead, NothingComesForWhatCouldNotBeRead) {
    ReadAhead failing(TestDatabase::shared().settings(),
                      {statement(QStringLiteral("select 1")),
                       statement(QStringLiteral("select * from no_such_table")),
                       statement(QStringLiteral("select 3"))});
    EXPECT_TRUE(failing.take(0));
    EXPECT_FALSE(failing.take(1));
    EXPECT_FALSE(failing.take(2));

    ConnectionSettings nowhere = TestDatabase::shared().settings();
    nowhere.password = QStringLiteral("not the password");
    ReadAhead refused(nowhere, {statement(QStringLiteral("select 1"))});
    EXPECT_FALSE(refused.take(0));
}

// Going away before its rows are taken (the caller's printing failed) stops
// the thread after the statement it is reading, at whatever point it is.
TEST(ReadAhead, GoingAwayEarlyStopsTheThread) {
    for (int i = 0; i < 5; ++i) {
        ReadAhead ahead(TestDatabase::shared().settings(),
                        {statement(QStringLiteral("select seq from seq_1_to_20000")),
                         statement(QStringLiteral("select seq from seq_1_to_20000"))});
        if (i % 2) {
            EXPECT_TRUE(ahead.take(0));
        }
    }
}

// A server that stops answering while the thread waits for its rows ends
// the thread's session at the bound: nothing comes, and asking does not
// wait for ever.
TEST(ReadAhead, AServerThatStopsAnsweringEndsTheThreadAtTheBound) {
    const ConnectionSettings direct = TestDatabase::shared().settings();
    const QString lock = QStringLiteral("qv_readahead_") + TestDatabase::shared().name();
    Connection holder;
    holder.setSettings(direct);
    ASSERT_EQ(holder.scalar(QStringLiteral("SELECT GET_LOCK(?, 0)"), {lock}).toInt(), 1);
    qv::test::DelayRelay relay(direct.host, direct.port, std::chrono::microseconds(0));
    ConnectionSettings settings = relay.through(direct);
    settings.timeoutSeconds = 2;
    ReadAhead ahead(settings, {statement(QStringLiteral("SELECT GET_LOCK('%1', 60)").arg(lock)),
                               statement(QStringLiteral("select 2"))});
    // Once the thread's statement waits on the server, the server's answers
    // stop coming back, and the statement is let go.
    ASSERT_TRUE(qv::test::waitForCount(
        holder,
        QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE STATE = "
                       "'User lock' AND INFO LIKE ?"),
        {QStringLiteral("%GET_LOCK('") + lock + QStringLiteral("'%")}, 1))
        << "the thread's statement never waited";
    relay.stop(qv::test::DelayRelay::Stop::Answers);
    holder.run(QStringLiteral("SELECT RELEASE_LOCK(?)"), {lock});
    // Well past the bound, the relay passes the answers again: a thread
    // with no bound would then read its rows, and the test says so.
    qv::test::Watchdog watchdog(std::chrono::seconds(2 + 8), [&] { relay.resume(); });
    EXPECT_FALSE(ahead.take(0));
    EXPECT_TRUE(watchdog.finish()) << "the thread still waited 10 s after a bound of 2 s";
    EXPECT_FALSE(ahead.take(1));
}
