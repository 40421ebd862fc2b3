// Transactions the server ends (a deadlock, a lock wait that timed out):
// rolled back whole and run once more; a second end reaches the operator as
// "Operação não concluída, tente novamente" with nothing written.
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/locale/Clock.h"
#include "sales/CashWithdrawal.h"
#include "sales/SaleClosing.h"
#include "sales/SaleItems.h"
#include "sales/SaleOpening.h"
#include "serviceorders/OrderBook.h"
#include "tests/support/ServerState.h"
#include "tests/support/TestDatabase.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace qv;
using qv::test::TestDatabase;

namespace {

class ServerEndedTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(10, 0, 0)));
        session().reset();
        session().setUserName(QStringLiteral("ANA"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        for (const char* t : {"venda", "movvenda", "movestoque", "rastro", "fornecedores",
                              "produtos", "produtos_composto", "clientes", "docreceber"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, ultvenda) "
                           "VALUES (5, 'F', 'ANA PAULA', 'ANA', 0)"));
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (9, 'F', 'MARIA')"));
        // Two products the closing takes, and fifty that only the other
        // session changes.
        run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, venda, estoque, grupo, "
                           "undint, custo) SELECT seq, CONCAT('PRODUTO ', seq), 'S', 10, 10, "
                           "'0101', 'UN', 1 FROM seq_101_to_152"));
    }
    void TearDown() override { Clock::reset(); }
    QSqlQuery run(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.run(sql, v);
    }
    int count(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.scalar(sql, v).toInt();
    }
    double stock(int produto) {
        return db->ZConnection1
            .scalar(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = ?"), {produto})
            .toDouble();
    }
    std::unique_ptr<Tdm> db;
};

// The closing takes product 101, then waits for 102, which a raw session
// holds; the raw session then asks for 101. The server ends the closing,
// the lighter of the two, and the closing runs again once the raw session
// has committed, whole: one exit per product, one closing audit row.
TEST_F(ServerEndedTest, ADeadlockedClosingRunsAgainAndCommitsWhole) {
    const QString vendaI = SaleOpening(*db).IniciarVenda(
        {{5, QStringLiteral("ANA")}, QDate(2025, 3, 5), QStringLiteral("1"), QStringLiteral("1")});
    SaleItems(*db).IncluirItemVenda(vendaI, 1, 101, 1, 10);
    SaleItems(*db).IncluirItemVenda(vendaI, 2, 102, 2, 10);
    SaleClosing::Request r;
    r.vendaI = vendaI;
    r.kind = QStringLiteral("AV");
    r.kindText = QStringLiteral("AV - DINHEIRO");
    r.cliente = 9;
    r.clienteField = QStringLiteral("9");
    r.subtotal = r.total = 30;
    r.operador = QStringLiteral("ANA");
    r.vendedor = 5;
    r.tradeName = r.shopName = QStringLiteral("OTICA CENTRAL");

    Connection raw;
    raw.setSettings(TestDatabase::shared().settings());
    TransactionGuard rawTx(raw);
    raw.run(QStringLiteral("UPDATE produtos SET custo = custo + 1 WHERE codigo > 102"));
    raw.run(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = 102 FOR UPDATE"));

    const long long retriesBefore = TransactionRetries();
    std::atomic<qlonglong> session{0};
    QString error;
    std::thread closing([&] {
        try {
            Tdm other(TestDatabase::shared().settings());
            session =
                other.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            SaleClosing(other).FinalizarVenda(r);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    });
    ASSERT_TRUE(qv::test::waitForLockWaits(db->ZConnection1, {&session}))
        << "the closing should wait for product 102";
    // Opposite order: the server finds the cycle and ends one of the two.
    raw.run(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = 101 FOR UPDATE"));
    rawTx.commit();
    closing.join();

    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(TransactionRetries() - retriesBefore, 1);
    EXPECT_EQ(stock(101), 9);
    EXPECT_EQ(stock(102), 8);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM movestoque WHERE documento = ?"), {vendaI}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro WHERE historico LIKE "
                                   "'FINAL VENDA%'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM venda WHERE vendaI = ? AND fechada = "
                                   "'S'"),
                    {vendaI}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM produtos WHERE custo = 2")), 50)
        << "the raw session's own work committed";
}

// A lock wait that times out twice: the work ran twice, the operator reads
// the message, and the row written before the wait is gone too (the server
// itself takes back only the statement that waited).
TEST_F(ServerEndedTest, ASecondEndIsReportedAndLeavesNothing) {
    Connection holder;
    holder.setSettings(TestDatabase::shared().settings());
    TransactionGuard held(holder);
    holder.run(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = 101 FOR UPDATE"));

    Connection c;
    c.setSettings(TestDatabase::shared().settings());
    int runs = 0;
    try {
        RunTransaction(c, [&] {
            ++runs;
            // Each run may be on a new session.
            c.run(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
            c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (77, 'F', "
                                 "'ESCRITO ANTES')"));
            c.run(QStringLiteral("UPDATE produtos SET estoque = 0 WHERE codigo = 101"));
        });
        ADD_FAILURE() << "the lock wait should have ended the command";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Operação não concluída, tente novamente"));
        EXPECT_EQ(e.nativeCode(), QStringLiteral("1205"));
    }
    held.commit();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM clientes WHERE codigo = 77")), 0);
    EXPECT_EQ(stock(101), 10);
    EXPECT_FALSE(c.inTransaction());
}

// Commands of the counter and the books whose first run outwaits a lock:
// each runs again once, waits for the holder and is written once, its audit
// row included (the withdrawal's deletion writes its audit row before it
// waits).
TEST_F(ServerEndedTest, CommandsThatOutwaitALockRunAgainOnce) {
    run(QStringLiteral("DELETE FROM pedidos"));
    run(QStringLiteral("DELETE FROM financeiro"));
    run(QStringLiteral("INSERT INTO pedidos (pedido, tipo, os_i, cliente, `data`) VALUES (900, "
                       "'S', 0, 9, '2025-03-05')"));
    run(QStringLiteral("INSERT INTO financeiro (conta, `data`, historico, tipo, debito) VALUES "
                       "('CX01', '2025-03-05', 'SANGRIA', 'D', 20)"));
    const int withdrawal = count(QStringLiteral("SELECT MAX(codigo) FROM financeiro"));
    struct Case {
        const char* name;
        QString held;
        std::function<void(Tdm&)> command;
        QString written; // 1 when written once
    };
    const Case cases[] = {
        {"an order's start",
         QStringLiteral("SELECT os_i FROM pedidos WHERE pedido = 900 FOR UPDATE"),
         [](Tdm& d) { OrderBook(d).start(900, QStringLiteral("10:00:00")); },
         QStringLiteral("SELECT (SELECT COUNT(*) FROM rastro WHERE historico = 'ATENDIMENTO DA "
                        "O.S. : 900') * (SELECT os_i FROM pedidos WHERE pedido = 900)")},
        {"a withdrawal's deletion",
         QStringLiteral("SELECT debito FROM financeiro WHERE codigo = %1 FOR UPDATE")
             .arg(withdrawal),
         [&](Tdm& d) {
             CashWithdrawal(d).remove({withdrawal, QStringLiteral("SANGRIA"), 20},
                                      QStringLiteral("ENGANO"), QDate(2025, 3, 5),
                                      QStringLiteral("1"));
         },
         QStringLiteral("SELECT (SELECT COUNT(*) FROM rastro WHERE obs = 'ENGANO') + (SELECT "
                        "COUNT(*) FROM financeiro)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connection holder;
        holder.setSettings(TestDatabase::shared().settings());
        TransactionGuard held(holder);
        holder.run(c.held);
        const long long retriesBefore = TransactionRetries();
        QString error;
        std::thread command([&] {
            try {
                Tdm own(TestDatabase::shared().settings());
                // The first run gives up after a second; the next one, on a
                // new session, waits as long as the server's default.
                own.ZConnection1.run(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
                c.command(own);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
        });
        // The lock is let go only once the first run has given up.
        EXPECT_TRUE(WaitForTransactionRetries(retriesBefore, std::chrono::minutes(1)));
        EXPECT_EQ(TransactionRetries() - retriesBefore, 1) << "the first run should give up";
        held.commit();
        command.join();
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(count(c.written), 1);
    }
}

} // namespace
