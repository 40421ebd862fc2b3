// Statements sent together as one compound statement: run in their order
// with their own values, the last one's rows read back, and a failing one
// stopping the batch inside the caller's transaction.
#include "platform/db/StatementBatch.h"
#include "platform/db/TransactionGuard.h"
#include "tests/platform/db/ConnectionFixture.h"

#include <QSqlQuery>

using namespace qv;

class StatementBatchTest : public test::ConnectionFixture {};

TEST_F(StatementBatchTest, RunsInOrderAndReadsTheLastStatementsRows) {
    StatementBatch batch;
    batch.add(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (?, 'F', ?)"),
              {1, QStringLiteral("ANA")});
    // The values follow the order of the question marks, so the suffix comes before the code. The
    // update finds a row only if the insert has already run, which is how 'ANA' can become 'ANA
    // PAULA' by the time the select reads it.
    batch.add(QStringLiteral("UPDATE clientes SET nome = CONCAT(nome, ?) WHERE codigo = ?"),
              {QStringLiteral(" PAULA"), 1});
    batch.add(QStringLiteral("SELECT nome, (SELECT COUNT(*) FROM clientes) FROM clientes WHERE "
                             "codigo = ?"),
              {1});
    QSqlQuery q = batch.run(conn);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("ANA PAULA")) << "the update ran before";
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_TRUE(batch.isEmpty()) << "a batch run is empty again";
}

TEST_F(StatementBatchTest, AFailingStatementStopsTheBatchAndTheTransactionTakesAllBack) {
    try {
        // The guard lives inside the try, so the exception destroys it before the catch body runs,
        // and commit is not reached.
        TransactionGuard tx(conn);
        StatementBatch batch;
        batch.add(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (2, 'F', 'X')"));
        // Repeats codigo 2 on purpose: the server answers 1062, its duplicate-key error, when the
        // row with 'X' is already in.
        batch.add(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (2, 'F', 'Y')"));
        batch.add(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (3, 'F', 'Z')"));
        batch.run(conn);
        tx.commit();
        ADD_FAILURE() << "the repeated key should have stopped the batch";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.nativeCode(), QStringLiteral("1062"));
    }
    // One row would mean the first insert outlived the failed batch, two that the third statement
    // ran as well.
    EXPECT_EQ(count(QStringLiteral("clientes")), 0);
}
