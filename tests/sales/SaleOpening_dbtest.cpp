// Opening a sale: the number drawn from the salesperson's counter, the open
// row and its audit row, numbers of closed sales passed over, and two
// checkouts drawing at once.
#include "BuildSettings.h"
#include "data/Procedures.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"
#include "sales/SaleOpening.h"
#include "tests/support/ServerState.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace qv;
using qv::test::TestDatabase;

namespace {

// Each test starts from emptied sale tables, three salespeople with known counters, a fixed clock
// and a logged-in operator, so that numbers and audit rows can be compared exactly.
class SaleOpeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The audit row's date and time are compared literally, which needs a clock that stands
        // still.
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(10, 15, 30)));
        session().reset();
        // This name is what the audit row is expected to carry as operador.
        session().logIn(QStringLiteral("ANA"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        for (const char* t : {"venda", "movvenda", "rastro", "fornecedores"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // The counters are picked for their next number: 562 gives an ordinary 563, 999999 grows
        // to seven digits, and NULL stands for a salesperson who has not sold yet.
        run(QStringLiteral(
            "INSERT INTO fornecedores (codigo, tipo, nome, apelido, ultvenda) VALUES "
            "(5, 'F', 'ANA PAULA', 'ANA', 562), (1234, 'F', 'BRUNO', 'BRUNO', "
            "999999), (7, 'F', 'CAIO', 'CAIO', NULL)"));
    }
    // The fixed time is static state that would otherwise leak into later tests of the same
    // program.
    void TearDown() override { Clock::reset(); }

    QSqlQuery run(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.run(sql, v);
    }
    QVariant scalar(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.scalar(sql, v);
    }
    // A NULL counter reads as 0 here, because toInt() turns a null value into 0.
    int counter(int codigo) {
        return scalar(QStringLiteral("SELECT ultvenda FROM fornecedores WHERE codigo = ?"),
                      {codigo})
            .toInt();
    }
    // Fills the request in member order: the salesperson, the date, the value expected in the
    // sale's local column, and the text expected in the audit row's obs.
    SaleOpening::Request request(int codigo, const QString& apelido) {
        return {{codigo, apelido},
                QDate(2025, 3, 5),
                QStringLiteral("1"),
                QStringLiteral("1 - OTICA CENTRAL")};
    }

    std::unique_ptr<Tdm> db;
};

// Spaces around the code are accepted. Text that only begins with a number, or a form such as
// "1e3", finds nobody, and so does "99", a whole number that no seeded salesperson has.
TEST_F(SaleOpeningTest, FindsTheSalespersonOnlyByAWholeNumber) {
    const auto ana = SaleOpening(*db).findSalesperson(QStringLiteral(" 5 "));
    ASSERT_TRUE(ana);
    EXPECT_EQ(ana->codigo, 5);
    EXPECT_EQ(ana->apelido, QStringLiteral("ANA"));
    for (const char* typed : {"", "99", "5 or 1=1", "5;", "abc", "1e3"})
        EXPECT_FALSE(SaleOpening(*db).findSalesperson(QLatin1String(typed))) << typed;
}

// The number is the salesperson's code padded to three digits and the counter plus one padded to
// six: 5 and 562 + 1 give 005-000563. The counter is stored with the number just used, not the
// next free one.
TEST_F(SaleOpeningTest, OpensTheSaleWithTheNextNumberAndAuditsIt) {
    const QString number = SaleOpening(*db).IniciarVenda(request(5, QStringLiteral("ANA")));
    EXPECT_EQ(number, QStringLiteral("005-000563"));
    EXPECT_EQ(counter(5), 563);
    QSqlQuery v = run(QStringLiteral("SELECT vendaI, cliente, vendedor, fechada, formapagto, data, "
                                     "desconto, local FROM venda"));
    ASSERT_TRUE(v.next());
    EXPECT_EQ(v.value(0).toString(), number);
    // A newly opened sale has client 0, is not closed ('N') and has 'NI' as its form of payment.
    EXPECT_EQ(v.value(1).toInt(), 0);
    EXPECT_EQ(v.value(2).toInt(), 5);
    EXPECT_EQ(v.value(3).toString(), QStringLiteral("N"));
    EXPECT_EQ(v.value(4).toString(), QStringLiteral("NI"));
    EXPECT_EQ(v.value(5).toDate(), QDate(2025, 3, 5));
    EXPECT_DOUBLE_EQ(v.value(6).toDouble(), 0);
    EXPECT_EQ(v.value(7).toString(), QStringLiteral("1"));
    // No second row: one opening writes one sale.
    EXPECT_FALSE(v.next());

    QSqlQuery r = run(QStringLiteral(
        "SELECT data, hora, operador, rotina, operacao, historico, favorecido, valor, obs "
        "FROM rastro"));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toDate(), QDate(2025, 3, 5));
    EXPECT_EQ(r.value(1).toString(), QStringLiteral("10:15:30"));
    EXPECT_EQ(r.value(2).toString(), QStringLiteral("ANA"));
    EXPECT_EQ(r.value(3).toString(), QStringLiteral("CHECKOUT"));
    EXPECT_EQ(r.value(4).toString(), QStringLiteral("I"));
    EXPECT_EQ(r.value(5).toString(), QStringLiteral("INICIO VENDA - 005-000563"));
    EXPECT_EQ(r.value(6).toInt(), 0);
    EXPECT_EQ(r.value(8).toString(), QStringLiteral("1 - OTICA CENTRAL"));
}

// Three and six digits are minimum widths. Code 1234 keeps its four digits, and 999999 + 1 prints
// as 1000000 in full.
TEST_F(SaleOpeningTest, NumbersArePaddedButNeverCut) {
    EXPECT_EQ(SaleOpening::saleNumber(5, 563), QStringLiteral("005-000563"));
    EXPECT_EQ(SaleOpening::saleNumber(1234, 1), QStringLiteral("1234-000001"));
    EXPECT_EQ(SaleOpening(*db).IniciarVenda(request(1234, QStringLiteral("BRUNO"))),
              QStringLiteral("1234-1000000"));
    EXPECT_EQ(SaleOpening(*db).IniciarVenda(request(7, QStringLiteral("CAIO"))),
              QStringLiteral("007-000001"))
        << "a salesperson without a counter starts at 1";
}

// The counter set back by hand: an abandoned open sale's number is used
// again (its leftovers go), a closed or cancelled sale's number never.
TEST_F(SaleOpeningTest, ASetBackCounterPassesOverClosedSalesAndClearsAbandonedOnes) {
    // Sets up the numbers after 100: 101 is open, 102 closed, 103 cancelled, 104 free and 105
    // closed.
    run(QStringLiteral("INSERT INTO venda (vendaI, cliente, vendedor, fechada, formapagto, total) "
                       "VALUES ('005-000101', 0, 5, 'N', 'NI', NULL), "
                       "('005-000102', 9, 5, 'S', 'AV', 50), ('005-000103', 9, 5, 'C', 'AV', 20), "
                       "('005-000105', 9, 5, 'S', 'AV', 30)"));
    // Items go to the open, the closed and the cancelled sale, so the counts below can tell which
    // of them were cleared.
    Procedures::sp_i_movvenda(db->ZConnection1, 1, QStringLiteral("005-000101"), 101, 1, 10, 10);
    Procedures::sp_i_movvenda(db->ZConnection1, 1, QStringLiteral("005-000102"), 101, 5, 10, 50);
    Procedures::sp_i_movvenda(db->ZConnection1, 1, QStringLiteral("005-000103"), 101, 2, 10, 20);

    // The next opening tries 101, which is only an abandoned open sale and can therefore be drawn
    // again.
    SaleOpening(*db).setLastNumber(5, 100);
    EXPECT_EQ(counter(5), 100);
    SaleOpening opening(*db);
    EXPECT_EQ(opening.IniciarVenda(request(5, QStringLiteral("ANA"))),
              QStringLiteral("005-000101"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM movvenda WHERE vendaI = '005-000101'")).toInt(),
        0)
        << "the abandoned items are gone";
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM venda WHERE vendaI = '005-000101'")).toInt(), 1)
        << "one open row per number";

    // From 101 the search passes 102 and 103 and stops at 104; the counter moves to the number
    // given, not by one. The next opening passes 105 in the same way and gets 106.
    EXPECT_EQ(opening.IniciarVenda(request(5, QStringLiteral("ANA"))),
              QStringLiteral("005-000104"));
    EXPECT_EQ(counter(5), 104);
    EXPECT_EQ(opening.IniciarVenda(request(5, QStringLiteral("ANA"))),
              QStringLiteral("005-000106"));
    // The two items left are those of 102 and 103.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movvenda")).toInt(), 2)
        << "closed and cancelled sales keep their items";
    // The three rows are 102, 103 and 105, still closed or cancelled as seeded.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM venda WHERE fechada <> 'N'")).toInt(), 3);
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT total FROM venda WHERE vendaI = '005-000102'")).toDouble(),
        50);
}

// Checks that the counter, the sale row and the audit row are written as one unit.
TEST_F(SaleOpeningTest, AFailedOpeningWritesNothing) {
    // The audit row cannot be written inside the transaction: the counter
    // and the sale row go back with it.
    run(QStringLiteral("DROP PROCEDURE sp_i_rastro"));
    // An EXPECT, so that a failure here does not leave the test before the procedures are loaded
    // again; later tests on the same database need sp_i_rastro.
    EXPECT_ANY_THROW(SaleOpening(*db).IniciarVenda(request(5, QStringLiteral("ANA"))));
    TestDatabase::shared().load(QString::fromLatin1(build::kSourceDir) +
                                QStringLiteral("/data/sql/procedures.sql"));
    // Still the seeded 562: the number drawn by the failed opening is not used up.
    EXPECT_EQ(counter(5), 562);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM venda")).toInt(), 0);
}

// Two checkouts open a sale for the same salesperson at the same moment:
// both wait on the salesperson's row, then each gets its own number, and
// the items each writes stay.
TEST_F(SaleOpeningTest, TwoCheckoutsAtOnceGetTwoNumbersAndKeepTheirItems) {
    const ConnectionSettings settings = TestDatabase::shared().settings();
    // Holds the salesperson's row locked until commit(), so that both checkouts are under way
    // before either can draw a number.
    TransactionGuard holder(db->ZConnection1);
    run(QStringLiteral("SELECT ultvenda FROM fornecedores WHERE codigo = 5 FOR UPDATE"));

    QString numbers[2];
    // Carries a failure out of its thread, because an exception that escapes a thread's function
    // ends the program.
    QString errors[2];
    std::atomic<qlonglong> sessions[2] = {0, 0};
    auto checkout = [&](int i) {
        try {
            Tdm other(settings);
            // Stored before the opening starts, since the main thread needs the connection's id to
            // recognise its lock wait.
            sessions[i] =
                other.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            numbers[i] = SaleOpening(other).IniciarVenda(request(5, QStringLiteral("ANA")));
            // Products 100 and 101 mark whose item is whose. If both checkouts drew one number,
            // the second opening would treat the first sale as abandoned and clear its items.
            Procedures::sp_i_movvenda(other.ZConnection1, 1, numbers[i], 100 + i, 1, 10, 10);
        } catch (const std::exception& e) {
            errors[i] = QString::fromUtf8(e.what());
        }
    };
    std::thread first(checkout, 0);
    std::thread second(checkout, 1);

    // Both wait on the row lock before it is let go.
    EXPECT_TRUE(qv::test::waitForLockWaits(db->ZConnection1, {&sessions[0], &sessions[1]}))
        << "both checkouts should wait on the salesperson's row";
    // Released before the joins, as the threads cannot finish while the row is locked.
    holder.commit();
    first.join();
    second.join();

    // Errors are checked first, because a failed checkout would leave its number empty and the
    // comparisons below would say nothing useful.
    ASSERT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    ASSERT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    EXPECT_NE(numbers[0], numbers[1]);
    // Either thread may get the lock first, so both assignments of 563 and 564 are accepted.
    EXPECT_TRUE(
        (numbers[0] == QLatin1String("005-000563") && numbers[1] == QLatin1String("005-000564")) ||
        (numbers[1] == QLatin1String("005-000563") && numbers[0] == QLatin1String("005-000564")));
    // 562 plus one for each checkout; a lost update would leave 563.
    EXPECT_EQ(counter(5), 564);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT produto FROM movvenda WHERE vendaI = ?"), {numbers[i]})
                .toInt(),
            100 + i);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM venda")).toInt(), 2);
}

} // namespace
