// The order record: numbers drawn from the one counter, even by two
// workstations at once; creation with its seller and audit row; every
// transition only from its starting state.
#include "serviceorders/OrderBook.h"
#include "tests/serviceorders/OrderFixture.h"

#include <latch>
#include <set>
#include <thread>

using namespace qv;
using qv::test::TestDatabase;

namespace {

class OrderBookTest : public qv::test::OrderFixture {};

TEST_F(OrderBookTest, CreatesTheOrderWithTheNextNumberSellerAndAuditRow) {
    OrderBook book(*db);
    // The counter holds the last number given out. It stands at 123 beforehand, so the order gets
    // 124 and the counter moves to 124 with it.
    EXPECT_EQ(book.create(QLatin1Char('S'), QStringLiteral("10:00:00")), 124);
    EXPECT_EQ(counter(), 124);
    QSqlQuery o = run(QStringLiteral("SELECT data, hora, tipo, vendedor, os_i, cliente FROM "
                                     "pedidos WHERE pedido = 124"));
    ASSERT_TRUE(o.next());
    // The caller passes just the kind and the time; the date and the seller are filled in by
    // create.
    EXPECT_EQ(o.value(0).toDate(), QDate(2025, 3, 5));
    EXPECT_EQ(o.value(1).toString(), QStringLiteral("10:00:00"));
    EXPECT_EQ(o.value(2).toString(), QStringLiteral("S"));
    EXPECT_EQ(o.value(3).toInt(), 5);
    EXPECT_EQ(o.value(4).toInt(), 0);
    // A new order begins in state 0 with no client, so code that reads it must expect a null
    // there.
    EXPECT_TRUE(o.value(5).isNull());
    const auto a = audit(QStringLiteral("INICIO DA O.S. : 000124"));
    ASSERT_TRUE(a.found);
    EXPECT_EQ(a.rotina, QStringLiteral("O.S."));
    EXPECT_EQ(a.operacao, QStringLiteral("I"));
    EXPECT_EQ(a.operador, QStringLiteral("ANA"));

    // An operator who is no salesperson: the seller stays null.
    session().logIn(QStringLiteral("ADMIN"));
    // The kind picks the audit wording: S gives O.S. and O gives O.T., both with the number padded
    // to six digits.
    EXPECT_EQ(book.create(QLatin1Char('O'), QStringLiteral("10:05:00")), 125);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT vendedor FROM pedidos WHERE pedido = 125")).isNull());
    EXPECT_TRUE(audit(QStringLiteral("INICIO O.T. : 000125")).found);
}

TEST_F(OrderBookTest, TwoWorkstationsDrawingAtOnceNeverShareANumber) {
    const ConnectionSettings settings = TestDatabase::shared().settings();
    // Each thread writes only to its own slot, and the slots are read after both joins, so no lock
    // is needed.
    std::vector<int> drawn[2];
    QString errors[2];
    // Both threads wait here with their connections already open. Otherwise the time taken to
    // connect could let one finish its draws before the other began.
    std::latch ready(2);
    auto workstation = [&](int i) {
        try {
            // Each workstation builds its own data module inside its thread, so the two meet only
            // in the database, as separate machines would.
            Tdm other(settings);
            OrderBook book(other);
            other.ZConnection1.open();
            ready.arrive_and_wait();
            for (int n = 0; n < 50; ++n)
                drawn[i].push_back(book.drawNumber());
        } catch (const std::exception& e) {
            // An exception leaving a thread function would end the whole test program, so its text
            // is kept and checked after the joins.
            errors[i] = QString::fromUtf8(e.what());
        }
    };
    std::thread a(workstation, 0);
    std::thread b(workstation, 1);
    a.join();
    b.join();
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    // The set drops duplicates, so 100 entries from 2 x 50 draws mean no number was shared. A
    // lowest of 124 and a highest of 223 then also rule out gaps.
    std::set<int> all(drawn[0].begin(), drawn[0].end());
    all.insert(drawn[1].begin(), drawn[1].end());
    EXPECT_EQ(all.size(), 100u);
    EXPECT_EQ(*all.begin(), 124);
    EXPECT_EQ(*all.rbegin(), 223);
    EXPECT_EQ(counter(), 223);
}

// Each transition from each state: only its own starting state lets it
// through, and a refused one writes nothing.
TEST_F(OrderBookTest, TransitionsGoOnlyFromTheirStartingState) {
    OrderBook book(*db);
    const QString hora = QStringLiteral("11:00:00");
    struct Case {
        const char* name;
        // Takes the order number and returns whether the transition went through.
        std::function<bool(int)> command;
        std::set<int> from;
        int to; // -1: deleted
    };
    // The chain runs 0 to 1 to 2 to 3, cancelling goes from 3 to 5, and returning goes from 5 back
    // to 2. Finish ends at 2 here because the test order is of kind S.
    const std::vector<Case> cases{
        {"start", [&](int p) { return book.start(p, hora); }, {0}, 1},
        {"finish",
         [&](int p) { return book.finish(p, 7, QStringLiteral("CARLOS"), hora); },
         {1},
         2},
        {"receive", [&](int p) { return book.receive(p, 0, QDate(2025, 3, 5), 7); }, {2}, 3},
        {"cancel", [&](int p) { return book.cancel(p); }, {3}, 5},
        {"return", [&](int p) { return book.returnToCashier(p); }, {5}, 2},
        {"remove", [&](int p) { return book.remove(p, hora); }, {0, 2}, -1},
    };
    for (const Case& c : cases) {
        for (int from : {0, 1, 2, 3, 5}) {
            // Both tables are emptied for each pair, so number 300 can be used again and an audit
            // row from an earlier pair is not counted against a refusal.
            run(QStringLiteral("DELETE FROM pedidos"));
            run(QStringLiteral("DELETE FROM rastro"));
            run(QStringLiteral("INSERT INTO pedidos (pedido, tipo, os_i, cliente) VALUES "
                               "(300, 'S', ?, 10)"),
                {from});
            const bool allowed = c.from.count(from) > 0;
            EXPECT_EQ(c.command(300), allowed) << c.name << " from " << from;
            const int rows = scalar(QStringLiteral("SELECT COUNT(*) FROM pedidos")).toInt();
            // A removed order has no state left to read, so its row count is checked instead. In
            // the other cases the state must be the target or, when refused, the one it began
            // with: start from 2 returns false and leaves 2.
            if (allowed && c.to < 0) {
                EXPECT_EQ(rows, 0) << c.name;
            } else {
                EXPECT_EQ(state(300), allowed ? c.to : from) << c.name << " from " << from;
            }
            if (!allowed) {
                EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0)
                    << c.name << " from " << from;
            }
        }
    }
    // An unknown number is refused with false, the same answer as a wrong state.
    EXPECT_FALSE(book.start(999, hora)) << "no such order";
}

TEST_F(OrderBookTest, FinishingWritesTheTechnicianAndGoesToPaidOnlyAtTheLaboratory) {
    OrderBook book(*db);
    // Orders 400 to 402 separate the two conditions for state 3: kind O and a payment date. Order
    // 400 meets both and reaches 3; 401 lacks the date and 402 is of kind S, so both end at 2.
    run(QStringLiteral("INSERT INTO pedidos (pedido, tipo, os_i, cliente, datapg) VALUES "
                       "(400, 'O', 1, 10, '2025-03-01'), (401, 'O', 1, 10, NULL), "
                       "(402, 'S', 1, 10, '2025-03-01'), "
                       "(403, 'S', 1, 10, NULL)"));
    // Order 403 is in state 1 like the others but already has a release date, and that alone must
    // make finish refuse it.
    run(QStringLiteral("UPDATE pedidos SET liberacao = '2025-03-02' WHERE pedido = 403"));
    for (int p : {400, 401, 402})
        EXPECT_TRUE(book.finish(p, 7, QStringLiteral("CARLOS"), QStringLiteral("16:40:12")));
    EXPECT_FALSE(book.finish(403, 7, QStringLiteral("CARLOS"), QStringLiteral("16:40:12")))
        << "already released";
    EXPECT_EQ(state(400), 3);
    EXPECT_EQ(state(401), 2);
    EXPECT_EQ(state(402), 2);
    QSqlQuery q = run(QStringLiteral("SELECT liberacao, liberado, horaL FROM pedidos "
                                     "WHERE pedido = 400"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDate(), QDate(2025, 3, 5));
    EXPECT_EQ(q.value(1).toInt(), 7);
    // Only hours and minutes are kept: 16:40:12 is stored as 16:40.
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("16:40"));
    // The number is not padded in this text, unlike the row written at creation, so a search must
    // use the form that fits the event.
    const auto a = audit(QStringLiteral("FNAL DA O.T. : 400"));
    ASSERT_TRUE(a.found);
    EXPECT_EQ(a.rotina, QStringLiteral("O.T."));
    EXPECT_EQ(a.operacao, QStringLiteral("A"));
    EXPECT_EQ(a.obs, QStringLiteral("Técnico: CARLOS"));
    EXPECT_EQ(a.favorecido.toInt(), 10);
    EXPECT_TRUE(audit(QStringLiteral("FNAL DA O.S. : 402")).found);
}

TEST_F(OrderBookTest, DeletingAnOpticsOrderTakesItsItemsAndPrescription) {
    // Order 501 is there as a bystander with one item and one prescription. A count of 1 in each
    // table fails both a delete that misses the details and one that takes every order's rows.
    run(QStringLiteral("INSERT INTO pedidos (pedido, tipo, os_i, cliente) VALUES "
                       "(500, 'O', 2, 10), (501, 'O', 0, 10)"));
    run(QStringLiteral("INSERT INTO movpedido (venda, produto, und, qtd, unit, total) VALUES "
                       "(500, 101, 'PC', 1, 10, 10), (501, 103, 'PR', 1, 30, 30)"));
    run(QStringLiteral("INSERT INTO pedidosot (pedido, armacaoO) VALUES (500, 'N'), (501, 'A')"));
    EXPECT_TRUE(OrderBook(*db).remove(500, QStringLiteral("12:00:00")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movpedido")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM pedidosot")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM pedidos")).toInt(), 1);
    // The audit row outlives the order it names and carries the time passed to remove.
    const auto a = audit(QStringLiteral("Exclusão DA O.T. : 500"));
    ASSERT_TRUE(a.found);
    EXPECT_EQ(a.operacao, QStringLiteral("E"));
    EXPECT_EQ(a.hora, QStringLiteral("12:00:00"));
}

} // namespace
