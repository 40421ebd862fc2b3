// Bound statements kept prepared on the connection's session: what they
// return, how often the server prepares them, and what happens when the
// session goes away under them.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "tests/platform/db/ConnectionFixture.h"
#include "tests/support/DelayRelay.h"
#include "tests/support/TestDatabase.h"

#include <QDate>
#include <QDateTime>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestDatabase;

namespace {

// Measures through the session's own status counters: a test reads prepares() or executions()
// before and after some runs and compares the difference. Both readings must come from the same
// session, since the counters belong to it and a new session starts its own. The exact differences
// expected below also need the reading itself, which binds no values, to add to neither counter.
class PreparedStatementsTest : public qv::test::ConnectionFixture {
protected:
    // SHOW STATUS answers with a name and a value, so column 1 is the number; -1 means the server
    // returned no row for that name.
    long long counter(const char* name) {
        QSqlQuery q = conn.run(QStringLiteral("SHOW SESSION STATUS LIKE '%1'").arg(name));
        return q.next() ? q.value(1).toLongLong() : -1;
    }
    long long prepares() { return counter("Com_stmt_prepare"); }
    long long executions() { return counter("Com_stmt_execute"); }
    // The id is read through conn first, because it must name the session about to be cut. The
    // kill goes through a second connection, so conn still takes its session for open and finds
    // out at its next statement.
    void killSession() {
        const QString id = conn.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toString();
        Connection killer;
        killer.setSettings(TestDatabase::shared().settings());
        killer.run(QStringLiteral("KILL CONNECTION ") + id);
    }
};

// Every column type of the schema, a few expressions, and a row of NULLs.
const char* kTypesTable =
    "CREATE TEMPORARY TABLE tipos (i INT, iu INT UNSIGNED, ti TINYINT, si SMALLINT, "
    "bi BIGINT, d DOUBLE, dc DECIMAL(12,2), dt DATE, tm TIME, dtt DATETIME, "
    "vc VARCHAR(20), tx TEXT, ltx LONGTEXT, vb VARBINARY(8), bn BINARY(4), st SET('a','b'))";

} // namespace

TEST_F(PreparedStatementsTest, ValuesAndTypesAreThoseOfTheSqlDriversOwnStatements) {
    // A temporary table is visible to its own session alone, so the driver's statements below must
    // use conn.database() to reach the same one.
    conn.run(QString::fromLatin1(kTypesTable));
    // Half the rows go in through the cache, half through the driver, with
    // values of every kind a caller binds.
    const QVariantList values{7,
                              QStringLiteral("ÓCULOS D'ÁVILA"),
                              QString(""),
                              QString(),
                              QByteArray("\x01\xff\x80", 3),
                              QDate(2024, 2, 29),
                              QTime(13, 45, 10),
                              QDateTime(QDate(2024, 3, 1), QTime(23, 59, 58)),
                              true,
                              -1234.5,
                              qlonglong(9000000000),
                              4000000000u,
                              QVariant()};
    // The columns follow the order of the value list: the empty text lands in tx, the null text in
    // ltx, true in the TINYINT. 9000000000 needs the BIGINT, and 4000000000 fits the INT column
    // because it is unsigned (a signed one ends at 2147483647).
    const QString insert =
        QStringLiteral("INSERT INTO tipos (i, vc, tx, ltx, vb, dt, tm, dtt, ti, d, bi, iu, si) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    conn.run(insert, values);
    QSqlQuery theirs(conn.database());
    ASSERT_TRUE(theirs.prepare(insert));
    QVariantList driverValues = values;
    // Only the key differs, so rows 7 and 8 should read back alike although they were written by
    // different paths.
    driverValues[0] = 8;
    for (const QVariant& v : driverValues)
        theirs.addBindValue(v);
    ASSERT_TRUE(theirs.exec());
    // Covers the decimal, set and fixed binary columns that the long insert leaves out.
    conn.run(QStringLiteral("INSERT INTO tipos (i, dc, st, bn) VALUES (?, ?, 'a,b', 'ab')"),
             {9, QStringLiteral("1234.56")});
    conn.run(QStringLiteral("INSERT INTO tipos (i) VALUES (?)"), {10});

    // The computed columns have types the table does not declare. For row 7 they give n = 4, conta
    // = 10.5, junto = the name with "!" appended and soma = -2469 (twice -1234.5); in rows 9 and
    // 10 vc is NULL, and so is junto.
    const QString select = QStringLiteral(
        "SELECT t.*, COUNT(*) OVER () AS n, i * 1.5 AS conta, CONCAT(vc, ?) AS junto, "
        "SUM(d) OVER () AS soma FROM tipos t WHERE i > ? ORDER BY i");
    QSqlQuery expected(conn.database());
    ASSERT_TRUE(expected.prepare(select));
    expected.addBindValue(QStringLiteral("!"));
    expected.addBindValue(0);
    ASSERT_TRUE(expected.exec());
    for (int pass = 0; pass < 2; ++pass) { // prepared, then reused
        QSqlQuery got = conn.run(select, {QStringLiteral("!"), 0});
        ASSERT_TRUE(got.isSelect());
        // Column names and types are compared before a row is fetched, because callers may read
        // the record of a result they have not stepped into.
        const QSqlRecord want = expected.record(), have = got.record();
        ASSERT_EQ(have.count(), want.count());
        for (int c = 0; c < want.count(); ++c) {
            EXPECT_EQ(have.fieldName(c), want.fieldName(c));
            EXPECT_EQ(have.field(c).metaType(), want.field(c).metaType())
                << want.fieldName(c).toStdString();
        }
        // The driver's result is executed once and walked in both passes, so it has to be rewound
        // to before its first row.
        expected.seek(QSql::BeforeFirstRow);
        int rows = 0;
        while (expected.next()) {
            ASSERT_TRUE(got.next());
            ++rows;
            for (int c = 0; c < want.count(); ++c) {
                const QVariant w = expected.value(c), h = got.value(c);
                const std::string where = QStringLiteral("row %1, %2: %3 / %4")
                                              .arg(rows)
                                              .arg(want.fieldName(c), w.toString(), h.toString())
                                              .toStdString();
                // The type is checked apart from the value: QVariant's equality converts between
                // numeric types, so an int 1 equals a 64-bit 1 and the last check alone would miss
                // the difference.
                EXPECT_EQ(h.metaType(), w.metaType()) << where;
                EXPECT_EQ(h.isNull(), w.isNull()) << where;
                EXPECT_EQ(h, w) << where;
            }
        }
        // The loop is driven by the expected rows, so a surplus row in the other result would show
        // up only here.
        EXPECT_FALSE(got.next());
        EXPECT_EQ(rows, 4);
    }
    // Lets the server judge what was stored, independently of how either path reads it back.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tipos WHERE i IN (7, 8) AND "
                                         "tx = '' AND ltx IS NULL AND vb = X'01FF80'"))
                  .toInt(),
              2)
        << "an empty text is stored empty, a null one as NULL, bytes as they are";
    conn.run(QStringLiteral("DROP TEMPORARY TABLE tipos"));
}

TEST_F(PreparedStatementsTest, EachDistinctStatementIsPreparedOncePerSession) {
    conn.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (?, 'F', ?)"),
             {1, QStringLiteral("ANA")});
    conn.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (?, 'F', ?)"),
             {2, QStringLiteral("BIA")});
    // Taken after the two inserts, so that their own preparation is left out of the differences.
    const long long preparedBefore = prepares(), executedBefore = executions();
    Query q(conn);
    q.setSql(QStringLiteral("select nome from clientes where codigo = :cod"));
    const QString byRun = QStringLiteral("SELECT codigo FROM clientes WHERE nome = ?");
    for (int i = 0; i < 10; ++i) {
        q.close();
        // i % 2 is worked out first: even passes ask for codigo 1 (ANA), odd ones for 2 (BIA). The
        // value changes while the text stays the same, which is what allows the statement to be
        // reused.
        q.param(0).setAsInteger(1 + i % 2);
        q.open();
        EXPECT_EQ(q.fieldByName(QStringLiteral("nome")).asString(),
                  i % 2 ? QStringLiteral("BIA") : QStringLiteral("ANA"));
        EXPECT_EQ(conn.scalar(byRun, {i % 2 ? QStringLiteral("BIA") : QStringLiteral("ANA")}),
                  QVariant(1 + i % 2));
    }
    EXPECT_EQ(prepares() - preparedBefore, 2) << "one prepare per distinct statement";
    // Ten passes, with one run by the dataset and one by scalar() in each, make 20.
    EXPECT_EQ(executions() - executedBefore, 20) << "one execution per run";

    // A new session knows none of them: each is prepared there again.
    conn.close();
    EXPECT_EQ(conn.preparedStatements(), 0);
    // The baseline has to be read again here, as the counter of the closed session says nothing
    // about the new one.
    const long long preparedOnNewSession = prepares(); // opens the new session
    for (int i = 0; i < 2; ++i) {
        q.close();
        q.open();
        // The parameter still holds the value of the last pass above, i = 9, which is 1 + 1 = 2
        // and therefore BIA.
        EXPECT_EQ(q.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("BIA"));
        EXPECT_EQ(conn.scalar(byRun, {QStringLiteral("ANA")}), QVariant(1));
    }
    EXPECT_EQ(prepares() - preparedOnNewSession, 2);
}

TEST_F(PreparedStatementsTest, RowsReadStayWhileTheSameStatementRunsAgain) {
    const QString insert = QStringLiteral("INSERT INTO clientes (tipo, nome) VALUES (?, ?)");
    // first and second are kept alive while the same text runs again, so each needs its own copy
    // of the row count and the generated key.
    QSqlQuery first = conn.run(insert, {QStringLiteral("F"), QStringLiteral("ANA")});
    QSqlQuery second = conn.run(insert, {QStringLiteral("J"), QStringLiteral("LOJA")});
    conn.run(insert, {QStringLiteral("F"), QStringLiteral("BIA")});
    EXPECT_EQ(first.numRowsAffected(), 1);
    // If the key were read from the shared statement at this point, it would be that of the latest
    // insert and the lookup would find BIA.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT nome FROM clientes WHERE codigo = ?"),
                          {first.lastInsertId()}),
              QVariant(QStringLiteral("ANA")));
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT nome FROM clientes WHERE codigo = ?"),
                          {second.lastInsertId()}),
              QVariant(QStringLiteral("LOJA")));

    // A loop over rows that runs the same statement for each of them.
    const QString byType = QStringLiteral("SELECT nome FROM clientes WHERE tipo = ? ORDER BY nome");
    // The inner run executes the same text with 'J' while outer stands on its first 'F' row; outer
    // must still go on to BIA instead of being reset or handed LOJA.
    QSqlQuery outer = conn.run(byType, {QStringLiteral("F")});
    QStringList seen;
    while (outer.next()) {
        seen << outer.value(0).toString();
        QSqlQuery inner = conn.run(byType, {QStringLiteral("J")});
        ASSERT_TRUE(inner.next());
        EXPECT_EQ(inner.value(0).toString(), QStringLiteral("LOJA"));
    }
    EXPECT_EQ(seen, QStringList({QStringLiteral("ANA"), QStringLiteral("BIA")}));

    // Two datasets over the same text, the first not read to its end.
    Query a(conn), b(conn);
    // b takes its text from a, so both datasets ask for the same statement with the same value,
    // and opening b must not disturb the rows a has yet to fetch.
    a.setSql(QStringLiteral("select nome from clientes where codigo > :c order by nome"));
    b.setSql(a.sqlText());
    a.param(0).setAsInteger(0);
    b.param(0).setAsInteger(0);
    a.open();
    b.open();
    EXPECT_EQ(a.recordCount(), 3);
    EXPECT_EQ(b.recordCount(), 3);
}

TEST_F(PreparedStatementsTest, PreparedWriteAfterTheServerDroppedAnIdleSessionRunsOnce) {
    const QString insert = QStringLiteral("INSERT INTO clientes (tipo, nome) VALUES ('F', ?)");
    conn.run(insert, {QStringLiteral("ANA")});
    killSession();
    // A count of 2 afterwards rules out both failures: 1 would mean BIA was lost with the old
    // session, 3 that the insert was sent twice.
    conn.run(insert, {QStringLiteral("BIA")}); // prepared on the old session only
    EXPECT_EQ(count(QStringLiteral("clientes")), 2);

    // Inside a transaction the earlier statements are gone with the
    // session: the write is refused rather than run alone on a new one.
    {
        // CAIO is written inside the transaction and rolled back by the server when the session is
        // killed. Running DINA on a fresh session would keep half of the work, hence the error.
        TransactionGuard guard(conn);
        conn.run(insert, {QStringLiteral("CAIO")});
        killSession();
        EXPECT_THROW(conn.run(insert, {QStringLiteral("DINA")}), DatabaseError);
    }
    // Checked after the block because the guard has to finish first, and it does so with its
    // session already gone.
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(count(QStringLiteral("clientes")), 2);
}

TEST_F(PreparedStatementsTest, CacheKeepsAtMostItsCapacityDroppingTheLeastRecentlyUsed) {
    // The number is written into the text instead of being bound, so each n makes a different
    // statement, such as "SELECT ? + 7".
    const auto statement = [](int n) { return QStringLiteral("SELECT ? + %1").arg(n); };
    for (int n = 0; n < 300; ++n)
        EXPECT_EQ(conn.scalar(statement(n), {1}).toInt(), n + 1);
    // 300 texts against room for 256 push out the first 44, n = 0 to 43, and leave 44 to 299.
    EXPECT_EQ(conn.preparedStatements(), 256);
    const long long before = prepares();
    conn.scalar(statement(299), {1});
    EXPECT_EQ(prepares() - before, 0) << "a recent statement is still prepared";
    conn.scalar(statement(0), {1});
    EXPECT_EQ(prepares() - before, 1) << "the oldest was closed and is prepared again";
    // Statement 0 came back in, so another one had to leave for the count to stay at the limit.
    EXPECT_EQ(conn.preparedStatements(), 256);
}

TEST_F(PreparedStatementsTest, ProcedureCallsAndTableChangesBetweenRuns) {
    // A CALL ends with a status result of its own, after any rows. It has to be read off the
    // connection before the next command can be sent, which the repeated calls put to the test.
    const QString call = QStringLiteral("CALL sp_i_rastro(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < 3; ++i)
        conn.run(call, {QDate(2024, 3, 1), QStringLiteral("10:00:00"), QStringLiteral("ADMIN"),
                        QStringLiteral("VENDA"), QStringLiteral("I"),
                        QStringLiteral("Venda %1").arg(i), QVariant(), 1.5, QVariant()});
    EXPECT_EQ(count(QStringLiteral("rastro")), 3) << "the session stays ready after each call";

    conn.run(QStringLiteral("CREATE TEMPORARY TABLE mudanca (a INT)"));
    conn.run(QStringLiteral("INSERT INTO mudanca VALUES (1)"));
    const QString select = QStringLiteral("SELECT * FROM mudanca WHERE a = ?");
    // This run prepares the select while the table has one column; the next one reuses the same
    // text after the table has changed.
    EXPECT_EQ(conn.run(select, {1}).record().count(), 1);
    conn.run(QStringLiteral("ALTER TABLE mudanca ADD COLUMN b VARCHAR(5) DEFAULT 'x'"));
    QSqlQuery q = conn.run(select, {1});
    ASSERT_EQ(q.record().count(), 2) << "the columns are those of the table now";
    ASSERT_TRUE(q.next());
    // The row was inserted before the column existed, so its value comes from the column's
    // default.
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("x"));
    conn.run(QStringLiteral("DROP TEMPORARY TABLE mudanca"));
}

// Over a slow link every round trip counts: a statement the session has not
// seen is prepared and run in one exchange with the server, as one it knows.
TEST_F(PreparedStatementsTest, EveryRunIsOneRoundTripTheFirstOneOnASessionToo) {
    const ConnectionSettings direct = TestDatabase::shared().settings();
    // No delay is added, as the relay serves here to count exchanges and not to slow them down.
    test::DelayRelay relay(direct.host, direct.port, std::chrono::microseconds(0));
    Connection slow;
    slow.setSettings(relay.through(direct));
    // Opened before the first count, so that the exchanges of connecting are not charged to a
    // statement.
    slow.open();
    const auto trips = [&](const QString& sql, const QVariantList& values) {
        const long long before = relay.roundTrips();
        slow.run(sql, values);
        return relay.roundTrips() - before;
    };
    const struct {
        const char* sql;
        QVariantList values;
    } statements[] = {
        {"SELECT nome FROM clientes WHERE codigo = ? OR nome = ?", {1, QStringLiteral("ANA")}},
        {"INSERT INTO clientes (tipo, nome) VALUES ('F', ?)", {QStringLiteral("ANA")}},
        {"CALL sp_i_rastro(?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {QDate(2024, 3, 1), QStringLiteral("10:00:00"), QStringLiteral("ADMIN"),
          QStringLiteral("VENDA"), QStringLiteral("I"), QStringLiteral("Venda"), QVariant(), 1.5,
          QVariant()}},
    };
    // The statements are the inner loop: in run 0 the session has seen none of the three, in run 1
    // it knows them all, and the cost must be 1 both times.
    for (int run = 0; run < 2; ++run)
        for (const auto& s : statements)
            EXPECT_EQ(trips(QString::fromLatin1(s.sql), s.values), 1) << s.sql << ", run " << run;
    // Two runs of the insert and two of the call leave two rows in each table, so the single
    // exchange did execute the statement, and did so once.
    EXPECT_EQ(count(QStringLiteral("clientes")), 2);
    EXPECT_EQ(count(QStringLiteral("rastro")), 2);
    EXPECT_EQ(slow.scalar(QStringLiteral("SELECT COUNT(*) FROM clientes WHERE nome = ?"),
                          {QStringLiteral("ANA")}),
              QVariant(2));
}

// What the server refuses on the way leaves the session ready for the next
// statement, and values that do not match the marks send nothing at all.
TEST_F(PreparedStatementsTest, RefusedStatementsLeaveTheSessionReady) {
    // The cases fail at different stages: 1064 is the server's syntax error, 1062 its duplicate
    // key error for the second 7, and 2031 the client library's code for parameters without data,
    // expected here for too many values as well as too few.
    const struct {
        const char* sql;
        QVariantList values;
        const char* code;
    } refused[] = {
        {"SELEC nome FROM clientes WHERE codigo = ?", {1}, "1064"}, // never prepared
        {"INSERT INTO clientes (codigo, tipo, nome) VALUES (?, 'F', 'A'), (?, 'F', 'B')",
         {7, 7},
         "1062"}, // prepared, refused when run
        {"INSERT INTO clientes (tipo, nome) VALUES ('F', ?)",
         {QStringLiteral("ANA"), QStringLiteral("BIA")},
         "2031"}, // more values than marks
        {"INSERT INTO clientes (tipo, nome) VALUES (?, ?)", {QStringLiteral("F")}, "2031"},
    };
    for (const auto& r : refused) {
        try {
            conn.run(QString::fromLatin1(r.sql), r.values);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << r.sql << " ran";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.nativeCode(), QLatin1String(r.code)) << e.message().toStdString();
        }
        // A bound statement right after the refusal: reading 42 shows that its own answer arrived
        // and not something left over from the refused one.
        EXPECT_EQ(conn.scalar(QStringLiteral("SELECT ? + 1"), {41}).toInt(), 42) << r.sql;
    }
    // The duplicate key case had a first row that was valid in itself; it must be gone too, since
    // the statement fails as a whole.
    EXPECT_EQ(count(QStringLiteral("clientes")), 0) << "nothing of them stayed";
    // A mark inside a text or a quoted name is no mark.
    conn.run(QStringLiteral("INSERT INTO clientes (tipo, `nome`) VALUES (?, 'QUEM?')"),
             {QStringLiteral("F")});
    // The insert above binds one value. Had the ? inside 'QUEM?' been taken for a mark there would
    // be two, and it would have been refused like the last case of the table.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT nome FROM clientes")),
              QVariant(QStringLiteral("QUEM?")));
}
