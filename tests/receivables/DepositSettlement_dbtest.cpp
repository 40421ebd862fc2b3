// Settling due cheques and card vouchers in one step: the deposit of a
// period and the card titles due at program start.
#include "data/Session.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "platform/locale/ShopClock.h"
#include "receivables/DepositSettlement.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <QThread>
#include <QTimeZone>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace qv;
using qv::test::TestDatabase;

namespace {

// Runs DepositSettlement against a test database and checks what it leaves in three tables: the
// titles in docreceber, the bank credit in financeiro and the audit row in rastro. Each test seeds
// titles through the fixture, calls BaixarCartoes for the card titles due by the clock's day or
// deposit for one kind over a period, then reads the tables back with plain SQL. The fixture fixes
// the clock on this date and empties the three tables first, so counts taken over a whole table
// are exact.
const QDate kToday(2024, 5, 20);

class DepositSettlementTest : public ::testing::Test {
protected:
    // The clock is process-wide and must stand on kToday before a test settles anything. The
    // log-in supplies the operator that the audit row is expected to carry.
    void SetUp() override {
        Clock::setFixed(QDateTime(kToday, QTime(9, 30, 0)));
        session().reset();
        session().logIn(QStringLiteral("ADMIN"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        for (const char* t : {"docreceber", "financeiro", "rastro"})
            db->ZConnection1.run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Set again for every test, because the tests that change the account to NULL or '237' do
        // not put it back.
        db->ZConnection1.run(QStringLiteral("UPDATE parametros SET contabanco = 'BB01'"));
    }
    // Both clock settings outlive the fixture object. UseMachineClock undoes the shop's zone
    // chosen by CardsAreSettledOnTheShopsDay, and the reset drops the fixed instant, so neither
    // leaks into the next test.
    void TearDown() override {
        UseMachineClock();
        Clock::reset();
    }

    // Stores an open title: pgto is left out of the insert and value and net are the same amount.
    // The issue date is 30 days before the due date, so one due 20/05/2024 is issued 20/04/2024.
    // Client and document number are the same on every row, so tests tell titles apart by kind and
    // due date.
    void title(const QString& kind, const QDate& due, double net) {
        db->ZConnection1.run(
            QStringLiteral(
                "INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, liquido) "
                "VALUES (9017, ?, 'V1', ?, ?, ?, ?)"),
            {kind, due.addDays(-30), due, net, net});
    }
    int count(const QString& sql) { return db->ZConnection1.scalar(sql).toInt(); }

    std::unique_ptr<Tdm> db;
};

// Two credit titles are due by the 20th (100.00 on the 19th and 50.00 on the 20th). The one of the
// 21st is too early, and the FD title, though overdue, is not a card kind.
TEST_F(DepositSettlementTest, SettlesExactlyTheDueCreditTitlesOnce) {
    title(QStringLiteral("CC"), kToday.addDays(-1), 100.00);
    title(QStringLiteral("CC"), kToday, 50.00);
    title(QStringLiteral("CC"), kToday.addDays(1), 30.00);
    title(QStringLiteral("FD"), kToday.addDays(-2), 70.00);

    const auto results = DepositSettlement(*db).BaixarCartoes();
    // An assert, because the lines below index both results: credit first, debit second, the
    // latter present even with nothing to settle.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].titles, 2);
    EXPECT_DOUBLE_EQ(results[0].total, 150.00);
    EXPECT_EQ(results[1].titles, 0) << "no debit titles";

    QSqlQuery q = db->ZConnection1.run(QStringLiteral(
        "SELECT tipo, vencto, pgto, valorpago, conta, planoconta FROM docreceber ORDER BY cod"));
    int settled = 0;
    while (q.next()) {
        // Works out from the row itself whether it should have been settled, so the loop does not
        // depend on the order of the titles.
        const bool due =
            q.value(0).toString() == QLatin1String("CC") && q.value(1).toDate() <= kToday;
        if (due) {
            ++settled;
            EXPECT_EQ(q.value(2).toDate(), q.value(1).toDate()) << "paid on its own due date";
            EXPECT_EQ(q.value(4).toString(), QStringLiteral("BB01"));
            EXPECT_EQ(q.value(5).toString(), QStringLiteral("11101003"));
        } else {
            EXPECT_TRUE(q.value(2).isNull()) << "title due tomorrow or of another kind stays open";
        }
    }
    EXPECT_EQ(settled, 2);

    // The two titles share one credit of 100.00 + 50.00. It is dated on the clock's day, while
    // each title keeps its own due date as payment date, and its document number is that day
    // written as yyyyMMdd.
    QSqlQuery cash = db->ZConnection1.run(QStringLiteral(
        "SELECT conta, data, doc, historico, planoconta, tipo, credito FROM financeiro"));
    ASSERT_TRUE(cash.next());
    EXPECT_EQ(cash.value(0).toString(), QStringLiteral("BB01"));
    EXPECT_EQ(cash.value(1).toDate(), kToday);
    EXPECT_EQ(cash.value(2).toString(), QStringLiteral("20240520"));
    EXPECT_EQ(cash.value(3).toString(), QStringLiteral("Vlr ref CC"));
    EXPECT_EQ(cash.value(4).toString(), QStringLiteral("11101003"));
    EXPECT_EQ(cash.value(5).toString(), QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(cash.value(6).toDouble(), 150.00);
    EXPECT_FALSE(cash.next());

    QSqlQuery audit = db->ZConnection1.run(
        QStringLiteral("SELECT operador, rotina, operacao, historico, valor, obs FROM rastro"));
    ASSERT_TRUE(audit.next());
    EXPECT_EQ(audit.value(0).toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(audit.value(1).toString(), QStringLiteral("DOC. RECEBER"));
    EXPECT_EQ(audit.value(2).toString(), QStringLiteral("B"));
    EXPECT_EQ(audit.value(3).toString(), QStringLiteral("Vlr ref CC"));
    EXPECT_DOUBLE_EQ(audit.value(4).toDouble(), 150.00);
    EXPECT_EQ(audit.value(5).toString(), QStringLiteral("20/05/2024"));
    EXPECT_FALSE(audit.next());

    // A second start the same day finds nothing left.
    DepositSettlement(*db).BaixarCartoes();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 1);
}

// Both debit titles go into one credit, 40.10 + 9.90 = 50.00, under plan 11101004 where credit
// cards use 11101003. The credit result stays in first place with no titles.
TEST_F(DepositSettlementTest, DebitTitlesPostToTheirOwnPlan) {
    title(QStringLiteral("CD"), kToday, 40.10);
    title(QStringLiteral("CD"), kToday, 9.90);
    const auto results = DepositSettlement(*db).BaixarCartoes();
    EXPECT_EQ(results[0].titles, 0);
    EXPECT_EQ(results[1].titles, 2);
    EXPECT_EQ(
        db->ZConnection1.scalar(QStringLiteral("SELECT planoconta FROM financeiro")).toString(),
        QStringLiteral("11101004"));
    EXPECT_DOUBLE_EQ(
        db->ZConnection1.scalar(QStringLiteral("SELECT credito FROM financeiro")).toDouble(),
        50.00);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro WHERE historico = 'Vlr ref CD'")),
              1);
}

// At 22:00 of 31/12 in São Paulo (already January on a machine kept on
// UTC) the vouchers due that day are credited on it; January's wait.
TEST_F(DepositSettlementTest, CardsAreSettledOnTheShopsDay) {
    db->ZConnection1.run(QStringLiteral("UPDATE parametros SET uf = 'SP'"));
    // Must follow the update above, since the state that selects the shop's zone is read from
    // parametros.
    UseShopClock(ShopParameters::heading(db->ZConnection1).uf); // as the program starts
    // 22:00 at three hours behind UTC is 01:00 of 1 January in UTC. Converting to the machine's
    // local time keeps the instant, so only the shop's zone can bring the day back to 31 December.
    Clock::setFixed(
        QDateTime(QDate(2024, 12, 31), QTime(22, 0), QTimeZone(-3 * 3600)).toLocalTime());
    title(QStringLiteral("CC"), QDate(2024, 12, 31), 100.00);
    title(QStringLiteral("CC"), QDate(2025, 1, 1), 30.00);
    const auto results = DepositSettlement(*db).BaixarCartoes();
    EXPECT_EQ(results[0].titles, 1);
    EXPECT_EQ(db->ZConnection1.scalar(QStringLiteral("SELECT data FROM financeiro")).toDate(),
              QDate(2024, 12, 31));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE pgto IS NULL")), 1);
}

// One title fails on its date, a card due on the 23rd, and the other on its kind, a cheque overdue
// since the 17th. No empty credit or audit row may be written for them.
TEST_F(DepositSettlementTest, NothingDueWritesNothing) {
    title(QStringLiteral("CC"), kToday.addDays(3), 10.00);
    title(QStringLiteral("CH"), kToday.addDays(-3), 10.00);
    DepositSettlement(*db).BaixarCartoes();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE pgto IS NOT NULL")), 0);
}

TEST_F(DepositSettlementTest, AFailedCashRowLeavesTheTitlesOpen) {
    // No bank account: the cash row cannot be written, so nothing is settled
    // either (the credit and the titles go together).
    db->ZConnection1.run(QStringLiteral("UPDATE parametros SET contabanco = NULL"));
    title(QStringLiteral("CC"), kToday, 25.00);
    // The kind of exception is left open; what counts is that the three tables afterwards hold no
    // trace of the attempt.
    EXPECT_ANY_THROW(DepositSettlement(*db).BaixarCartoes());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE pgto IS NOT NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 0);
}

TEST_F(DepositSettlementTest, TwoStartsAtTheSameMomentCreditTheBankOnce) {
    // Whether the two starts really overlap depends on thread timing, so the race is run five
    // times. SetUp runs once per test, hence the tables are emptied here for each round.
    for (int round = 0; round < 5; ++round) {
        for (const char* t : {"docreceber", "financeiro", "rastro"})
            db->ZConnection1.run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (int i = 0; i < 20; ++i)
            title(QStringLiteral("CC"), kToday.addDays(-1), 10.00);

        std::atomic<int> ready{0};
        // Each thread builds its own Tdm, because a Qt SQL connection may be used only in the
        // thread that created it.
        auto start = [&] {
            Tdm own(TestDatabase::shared().settings());
            // Opened before the thread reports ready, so that the time taken to connect does not
            // pull the two settlements apart.
            own.ZConnection1.open();
            ++ready;
            // Holds each thread until both have connected, then lets them go almost together.
            while (ready < 2)
                std::this_thread::yield();
            DepositSettlement(own).BaixarCartoes();
        };
        std::thread first(start);
        std::thread second(start);
        // Both threads must have ended before the tables are read.
        first.join();
        second.join();

        // The row count would catch a credit split in two, say 120 and 80, which the sum alone
        // would let through. The sum of 20 x 10.00 catches a single row that misses or repeats
        // titles.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 1) << "round " << round;
        EXPECT_DOUBLE_EQ(
            db->ZConnection1.scalar(QStringLiteral("SELECT SUM(credito) FROM financeiro"))
                .toDouble(),
            200.00);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE pgto IS NULL")), 0);
    }
}

TEST_F(DepositSettlementTest, DepositOfAPeriod) {
    db->ZConnection1.run(QStringLiteral("UPDATE parametros SET contabanco = '237'"));
    title(QStringLiteral("CC"), QDate(2024, 3, 5), 100.00);
    title(QStringLiteral("CC"), QDate(2024, 3, 31), 50.00);
    title(QStringLiteral("CC"), QDate(2024, 4, 2), 70.00);
    title(QStringLiteral("CC"), QDate(2024, 2, 29), 30.00);
    title(QStringLiteral("CD"), QDate(2024, 3, 10), 20.00);
    title(QStringLiteral("CC"), QDate(2024, 3, 10), 40.00);
    // Marks the 40.00 credit title as already paid. The kind is part of the condition because the
    // debit title has the same due date.
    db->ZConnection1.run(QStringLiteral(
        "UPDATE docreceber SET pgto = '2024-03-11', valorpago = 40 WHERE vencto = '2024-03-10' "
        "AND tipo = 'CC'"));

    // The kind is passed with its description. The code in front selects the titles, while the
    // whole text goes into the credit's historico. Only 100.00 and 50.00 qualify, the latter due
    // on the last day, which belongs to the period.
    const auto r = DepositSettlement(*db).deposit(QStringLiteral("CC - CARTÃO DE CRÉDITO"),
                                                  QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_EQ(r.titles, 2);
    EXPECT_DOUBLE_EQ(r.total, 150.00);
    QSqlQuery q = db->ZConnection1.run(QStringLiteral(
        "SELECT vencto, pgto, valorpago, conta, planoconta FROM docreceber WHERE tipo = 'CC' "
        "ORDER BY vencto"));
    int settled = 0;
    while (q.next()) {
        const QDate due = q.value(0).toDate();
        if (due >= QDate(2024, 3, 1) && due <= QDate(2024, 3, 31) && due != QDate(2024, 3, 10)) {
            ++settled;
            EXPECT_EQ(q.value(1).toDate(), due);
            EXPECT_EQ(q.value(3).toString(), QStringLiteral("237"));
            EXPECT_EQ(q.value(4).toString(), QStringLiteral("11101003"));
        } else if (due != QDate(2024, 3, 10)) {
            EXPECT_TRUE(q.value(1).isNull()) << due.toString().toStdString();
        } else {
            EXPECT_EQ(q.value(1).toDate(), QDate(2024, 3, 11)) << "the paid one is untouched";
        }
    }
    EXPECT_EQ(settled, 2);
    // The credit takes the period's last day for its date and document number, although the clock
    // stands at 20/05/2024.
    QSqlQuery cash = db->ZConnection1.run(QStringLiteral(
        "SELECT conta, data, doc, historico, planoconta, credito, Operador FROM financeiro"));
    ASSERT_TRUE(cash.next());
    EXPECT_EQ(cash.value(0).toString(), QStringLiteral("237"));
    EXPECT_EQ(cash.value(1).toDate(), QDate(2024, 3, 31));
    EXPECT_EQ(cash.value(2).toString(), QStringLiteral("20240331"));
    EXPECT_EQ(cash.value(3).toString(), QStringLiteral("Vlr ref CC - CARTÃO DE CRÉDITO"));
    EXPECT_EQ(cash.value(4).toString(), QStringLiteral("11101003"));
    EXPECT_DOUBLE_EQ(cash.value(5).toDouble(), 150.00);
    EXPECT_TRUE(cash.value(6).isNull());
    EXPECT_FALSE(cash.next());
    // CONCAT gives NULL as soon as one argument is NULL, so the empty favorecido is turned into a
    // dash to keep the rest comparable.
    EXPECT_EQ(db->ZConnection1
                  .scalar(QStringLiteral("SELECT CONCAT(valor, '|', obs, '|', "
                                         "IFNULL(favorecido, '-')) FROM rastro"))
                  .toString(),
              QStringLiteral("150|31/03/2024|-"));

    // Other kinds post to no plan; an empty period writes nothing.
    title(QStringLiteral("CH"), QDate(2024, 3, 5), 10.00);
    // First and last day are the same, which still takes in the title due on that day.
    DepositSettlement(*db).deposit(QStringLiteral("CH - CHEQUE PRÉ-DATADO"), QDate(2024, 3, 5),
                                   QDate(2024, 3, 5));
    EXPECT_TRUE(db->ZConnection1
                    .scalar(QStringLiteral("SELECT planoconta FROM docreceber WHERE tipo = 'CH'"))
                    .isNull());
    // The debit title of 10 March is still open, but it lies outside May and so does not count.
    EXPECT_EQ(
        DepositSettlement(*db)
            .deposit(QStringLiteral("CD - CARTÃO DE DÉBITO"), QDate(2024, 5, 1), QDate(2024, 5, 31))
            .titles,
        0);
    // One credit for the March cards and one for the cheque; the empty debit period added none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 2);
    EXPECT_EQ(DepositSettlement::depositPlanFor(QStringLiteral("CD")), QStringLiteral("11101004"));
}

} // namespace
