// Stock read-compute-set against the private server: the movement row, the
// new stock, and two counters moving the same product at once.
#include "books/StockUpdate.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/ServerState.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace qv;
using qv::test::TestDatabase;

namespace {

StockMovement movement(int product, const QString& tipoMov, double qtd,
                       const QString& documento = "007-000001") {
    StockMovement m; // direction letter left to the helper
    m.data = QDate(2024, 5, 17);
    m.TipoMov = tipoMov;
    m.produto = product;
    m.und = QStringLiteral("UN");
    m.qtd = qtd;
    m.VlrUnit = 10;
    m.VlrTotal = 10 * qtd;
    m.documento = documento;
    m.favorecido = 21;
    m.vendedor = 7;
    m.local = QStringLiteral("1");
    return m;
}

} // namespace

class StockUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn.setSettings(TestDatabase::shared().settings());
        conn.open();
        conn.run(QStringLiteral("DELETE FROM movestoque"));
        conn.run(QStringLiteral("DELETE FROM produtos"));
    }
    int addProduct(const QVariant& stock) {
        return conn
            .run(QStringLiteral(
                     "INSERT INTO produtos (nome, estoque, servico) VALUES ('ARMACAO', ?, 'N')"),
                 {stock})
            .lastInsertId()
            .toInt();
    }
    double stock(int product) {
        return conn
            .scalar(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = ?"), {product})
            .toDouble();
    }
    int movements(int product) {
        return conn
            .scalar(QStringLiteral("SELECT COUNT(*) FROM movestoque WHERE produto = ?"), {product})
            .toInt();
    }
    Connection conn;
};

TEST_F(StockUpdateTest, MovementWritesOneRowAndSetsTheNewStock) {
    struct Case {
        const char* tipoMov;
        double before, qtd, after;
        const char* direction;
    };
    const Case cases[] = {
        {"SV", 5, 2, 3, "S"},     // sale exit: 3, not 1
        {"SB", 5, 1, 4, "S"},     // bonus exit
        {"ED", 5, 2, 7, "E"},     // sale return
        {"EC", 0, 2.5, 2.5, "E"}, // purchase entry with fractional quantity
        {"TL", 5, 1, 4, "T"},     // anything but an entry takes from stock
        {"SV", 1, 3, -2, "S"},    // no floor: the shop sells what the counter says
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tipoMov);
        const int product = addProduct(c.before);
        const StockChange change =
            StockUpdate::moveStock(conn, movement(product, QLatin1String(c.tipoMov), c.qtd));
        EXPECT_EQ(change.product, product);
        EXPECT_DOUBLE_EQ(change.before, c.before);
        EXPECT_DOUBLE_EQ(change.after, c.after);
        EXPECT_DOUBLE_EQ(stock(product), c.after);
        ASSERT_EQ(movements(product), 1);
        QSqlQuery q =
            conn.run(QStringLiteral("SELECT TipoMov, tipo, qtd FROM movestoque WHERE produto = ?"),
                     {product});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QLatin1String(c.tipoMov));
        EXPECT_EQ(q.value(1).toString(), QLatin1String(c.direction));
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), c.qtd);
    }
}

// Two rows of one product in one call (two exits of one sale, a file that
// lists a product twice): each moves from the stock the row before left.
TEST_F(StockUpdateTest, AProductMovedTwiceInOneCallMovesFromItsRunningStock) {
    const int lens = addProduct(10);
    const int frame = addProduct(4);
    const std::vector<StockChange> changes =
        StockUpdate::moveStocks(conn, {movement(lens, "SV", 2), movement(frame, "SV", 1),
                                       movement(lens, "SV", 3), movement(lens, "EC", 4)});
    ASSERT_EQ(changes.size(), 4u);
    const double expected[][2] = {{10, 8}, {4, 3}, {8, 5}, {5, 9}};
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(changes[i].before, expected[i][0]);
        EXPECT_DOUBLE_EQ(changes[i].after, expected[i][1]);
    }
    EXPECT_DOUBLE_EQ(stock(lens), 9);
    EXPECT_DOUBLE_EQ(stock(frame), 3);
    EXPECT_EQ(movements(lens), 3);
}

// Movements written again where the stock moved long ago (a sale's exits
// rebuilt, a repair from the audit trail): the rows, and the stock as it was.
TEST_F(StockUpdateTest, RecordedMovementsLeaveTheStockAlone) {
    const int product = addProduct(10);
    StockUpdate::recordMovements(conn, {movement(product, "SV", 2), movement(product, "EA", 1)});
    EXPECT_DOUBLE_EQ(stock(product), 10);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(TipoMov, tipo, qtd) ORDER BY "
                                         "TipoMov) FROM movestoque WHERE produto = ?"),
                          {product})
                  .toString(),
              QStringLiteral("EAE1,SVS2"));
}

TEST_F(StockUpdateTest, ProductWithoutStockStartsFromZero) {
    const int product = addProduct(QVariant());
    const StockChange change = StockUpdate::changeStock(conn, product, 4);
    EXPECT_DOUBLE_EQ(change.before, 0);
    EXPECT_DOUBLE_EQ(stock(product), 4);
    EXPECT_EQ(movements(product), 0) << "a plain change writes no movement";
}

TEST_F(StockUpdateTest, MissingProductWritesNothing) {
    EXPECT_THROW(StockUpdate::moveStock(conn, movement(999999, "SV", 1)), DatabaseError);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM movestoque")).toInt(), 0);
    EXPECT_FALSE(conn.inTransaction());
}

TEST_F(StockUpdateTest, JoinsTheCallersTransaction) {
    const int product = addProduct(5);
    {
        TransactionGuard outer(conn);
        StockUpdate::moveStock(conn, movement(product, "SV", 2));
        StockUpdate::moveStock(conn, movement(product, "SV", 1));
        EXPECT_TRUE(conn.inTransaction()) << "the helper left the outcome to the outer step";
        EXPECT_DOUBLE_EQ(stock(product), 2) << "the second move reads the first one's result";
        // No commit: the whole step is undone.
    }
    EXPECT_DOUBLE_EQ(stock(product), 5);
    EXPECT_EQ(movements(product), 0);
}

// A second counter that starts its exit while the first holds the product
// row waits for it, then computes from the first one's result.
TEST_F(StockUpdateTest, SecondCounterWaitsForTheRowAndBothExitsCount) {
    const int product = addProduct(5);
    const ConnectionSettings settings = TestDatabase::shared().settings();

    TransactionGuard first(conn);
    StockUpdate::moveStock(conn, movement(product, "SV", 2, "001-000001"));

    std::atomic<bool> secondDone{false};
    std::atomic<qlonglong> secondSession{0};
    StockChange secondChange;
    QString secondError;
    std::thread second([&] {
        try {
            Connection other;
            other.setSettings(settings);
            other.open();
            secondSession = other.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            secondChange = StockUpdate::moveStock(other, movement(product, "SV", 1, "002-000001"));
        } catch (const DatabaseError& e) {
            secondError = e.message();
        }
        secondDone = true;
    });

    // Wait until the second counter is blocked on the row lock.
    Connection watcher;
    watcher.setSettings(settings);
    const bool waiting = qv::test::waitForLockWaits(watcher, {&secondSession}, &secondDone);
    EXPECT_TRUE(waiting) << "the second exit did not wait for the first one's row lock";
    EXPECT_FALSE(secondDone);

    first.commit();
    second.join();
    EXPECT_TRUE(secondError.isEmpty()) << secondError.toStdString();
    EXPECT_DOUBLE_EQ(secondChange.before, 3);
    EXPECT_DOUBLE_EQ(secondChange.after, 2);
    EXPECT_DOUBLE_EQ(stock(product), 2);
    EXPECT_EQ(movements(product), 2);
}

TEST_F(StockUpdateTest, CountersSellingAtOnceLoseNoExit) {
    const int product = addProduct(100);
    const ConnectionSettings settings = TestDatabase::shared().settings();
    constexpr int kCounters = 4;
    constexpr int kSalesEach = 10;
    std::atomic<int> failures{0};
    std::vector<std::thread> counters;
    for (int c = 0; c < kCounters; ++c)
        counters.emplace_back([&, c] {
            try {
                Connection counter;
                counter.setSettings(settings);
                counter.open();
                for (int s = 0; s < kSalesEach; ++s)
                    StockUpdate::moveStock(
                        counter, movement(product, "SV", 1, QStringLiteral("%1-%2").arg(c).arg(s)));
            } catch (const DatabaseError&) {
                ++failures;
            }
        });
    for (auto& t : counters)
        t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_DOUBLE_EQ(stock(product), 100 - kCounters * kSalesEach);
    EXPECT_EQ(movements(product), kCounters * kSalesEach);
}

// Deleting movements gives each product back what each row took, in the
// order asked, and says what each row did to the stock.
TEST_F(StockUpdateTest, DeletedMovementsGiveBackWhatEachTook) {
    const int product = addProduct(10);
    const int other = addProduct(4);
    StockUpdate::recordMovements(
        conn, {movement(product, "SV", 2, "D1"), movement(product, "ED", 1, "D1"),
               movement(product, "TL", 1, "D1"), movement(other, "SV", 3, "D2")});
    const std::vector<DeletedMovement> rows = StockUpdate::deleteMovements(
        conn, QStringLiteral("documento = ?"), {QStringLiteral("D1")}, QStringLiteral("TipoMov"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].TipoMov, QStringLiteral("ED"));
    EXPECT_DOUBLE_EQ(rows[0].given, -1);
    ASSERT_TRUE(rows[0].change);
    EXPECT_DOUBLE_EQ(rows[0].change->before, 10);
    EXPECT_DOUBLE_EQ(rows[0].change->after, 9);
    EXPECT_EQ(rows[1].TipoMov, QStringLiteral("SV"));
    EXPECT_DOUBLE_EQ(rows[1].given, 2);
    ASSERT_TRUE(rows[1].change);
    EXPECT_DOUBLE_EQ(rows[1].change->before, 9);
    EXPECT_DOUBLE_EQ(rows[1].change->after, 11);
    EXPECT_EQ(rows[2].TipoMov, QStringLiteral("TL"));
    EXPECT_DOUBLE_EQ(rows[2].given, 0);
    EXPECT_FALSE(rows[2].change) << "a transfer moves no stock";
    EXPECT_DOUBLE_EQ(stock(product), 11);
    EXPECT_EQ(movements(product), 0);
    EXPECT_DOUBLE_EQ(stock(other), 4);
    EXPECT_EQ(movements(other), 1);
}

// Two windows deleting the same document at once: the second waits for the
// first, then finds the rows gone and gives nothing back a second time.
TEST_F(StockUpdateTest, ASecondDeletionOfTheSameRowsGivesNothingBackTwice) {
    const int product = addProduct(5);
    StockUpdate::recordMovements(conn, {movement(product, "SV", 2, "D1")});
    const ConnectionSettings settings = TestDatabase::shared().settings();

    TransactionGuard first(conn);
    EXPECT_EQ(
        StockUpdate::deleteMovements(conn, QStringLiteral("documento = ?"), {QStringLiteral("D1")})
            .size(),
        1u);

    std::atomic<bool> secondDone{false};
    std::atomic<qlonglong> secondSession{0};
    size_t secondRows = 99;
    QString secondError;
    std::thread second([&] {
        try {
            Connection other;
            other.setSettings(settings);
            other.open();
            secondSession = other.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            secondRows = StockUpdate::deleteMovements(other, QStringLiteral("documento = ?"),
                                                      {QStringLiteral("D1")})
                             .size();
        } catch (const DatabaseError& e) {
            secondError = e.message();
        }
        secondDone = true;
    });
    Connection watcher;
    watcher.setSettings(settings);
    EXPECT_TRUE(qv::test::waitForLockWaits(watcher, {&secondSession}, &secondDone));
    first.commit();
    second.join();
    EXPECT_TRUE(secondError.isEmpty()) << secondError.toStdString();
    EXPECT_EQ(secondRows, 0u);
    EXPECT_DOUBLE_EQ(stock(product), 7);
    EXPECT_EQ(movements(product), 0);
}

// The values and the payee of movements change; their quantities, and so
// the stock, stay.
TEST_F(StockUpdateTest, TotalsAndPayeeChangeNeitherQuantityNorStock) {
    const int a = addProduct(10);
    const int b = addProduct(10);
    StockUpdate::recordMovements(conn, {movement(a, "SV", 2, "V1"), movement(b, "SV", 1, "V1"),
                                        movement(a, "SB", 1, "V1"), movement(a, "SV", 1, "V2")});
    StockUpdate::setMovementTotals(conn, QStringLiteral("SV"),
                                   {{QStringLiteral("V1"), a, 18.5}, {QStringLiteral("V1"), b, 9}});
    StockUpdate::setMovementPayee(conn, QStringLiteral("V1"), QStringLiteral("SV"), 44);
    QSqlQuery q = conn.run(
        QStringLiteral("SELECT CONCAT(documento, '|', produto = ?, '|', TipoMov, '|', qtd, '|', "
                       "VlrTotal, '|', "
                       "favorecido) FROM movestoque ORDER BY documento, TipoMov DESC, produto"),
        {a});
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    EXPECT_EQ(rows,
              (QStringList{QStringLiteral("V1|1|SV|2|18.5|44"), QStringLiteral("V1|0|SV|1|9|44"),
                           QStringLiteral("V1|1|SB|1|10|21"), QStringLiteral("V2|1|SV|1|10|21")}));
    EXPECT_DOUBLE_EQ(stock(a), 10);
    EXPECT_DOUBLE_EQ(stock(b), 10);
}

// One value for a product a document holds in several rows would be on
// each of them, and the document's total would change: refused, naming
// the document and the product, before any value of the list is written.
// Each row named by what it holds takes its own value.
TEST_F(StockUpdateTest, AProductInSeveralRowsIsWrittenRowByRowOrNotAtAll) {
    const int a = addProduct(10);
    const int b = addProduct(10);
    StockUpdate::recordMovements(
        conn, {movement(b, "SV", 1, "V1"), movement(a, "SV", 2, "V1"), movement(a, "SV", 1, "V1")});
    const auto values = [&] {
        QSqlQuery q = conn.run(QStringLiteral("SELECT CONCAT(produto = ?, '|', qtd, '|', "
                                              "VlrTotal, '|', desconto) FROM movestoque ORDER BY "
                                              "produto = ?, qtd"),
                               {a, a});
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString();
        return rows;
    };
    const QStringList before = values();
    try {
        StockUpdate::setMovementTotals(conn, QStringLiteral("SV"),
                                       {{QStringLiteral("V1"), b, 9, 1, std::nullopt},
                                        {QStringLiteral("V1"), a, 27, 3, std::nullopt}});
        ADD_FAILURE() << "one value for two rows was written";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("O documento V1 tem mais de uma linha do produto %1: o valor de "
                                 "uma não vale para as outras. Nada foi alterado.")
                      .arg(a));
    }
    EXPECT_EQ(values(), before);
    StockUpdate::setMovementTotals(
        conn, QStringLiteral("SV"),
        {{QStringLiteral("V1"), b, 9, 1, std::nullopt},
         {QStringLiteral("V1"), a, 18, 2, MovementRowValues{2.0, 10.0, 20.0, 0.0}},
         {QStringLiteral("V1"), a, 9, 1, MovementRowValues{1.0, 10.0, 10.0, 0.0}}});
    const QStringList written = values();
    EXPECT_EQ(written, (QStringList{QStringLiteral("0|1|9|1"), QStringLiteral("1|1|9|1"),
                                    QStringLiteral("1|2|18|2")}));
    EXPECT_DOUBLE_EQ(stock(a), 10);
    // A row read before another counter changed it is no longer there to
    // write: nothing is written, the products' totals neither.
    try {
        StockUpdate::setMovementTotals(
            conn, QStringLiteral("SV"),
            {{QStringLiteral("V1"), b, 8, 2, std::nullopt},
             {QStringLiteral("V1"), a, 17, 3, MovementRowValues{2.0, 10.0, 20.0, 0.0}}});
        ADD_FAILURE() << "a row changed meanwhile was taken as written";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O documento V1 mudou enquanto seus valores eram "
                                              "gravados: abra-o de novo. Nada foi alterado."));
    }
    EXPECT_EQ(values(), written);
}
