// The service-order steps: services priced by place, one item deleted at a
// time, the forecast proposal, and the save with its deposit as one
// transaction.
#include "BuildSettings.h"
#include "platform/db/TransactionGuard.h"
#include "serviceorders/ServiceOrderEntry.h"
#include "tests/serviceorders/OrderFixture.h"
#include "tests/support/Refusals.h"
#include "tests/support/ServerState.h"
#include "tests/support/SetUpScript.h"

#include <atomic>
#include <thread>
#include <tuple>

using namespace qv;
using qv::test::TestDatabase;

namespace {

// Most tests start from orderWithItems and then save, change or delete that order, reading the
// tables after each step. Since the counter starts at 123, the order is 124 and a deposit saved
// with it is 125.
class ServiceOrderEntryTest : public qv::test::OrderFixture {
protected:
    const QString hora = QStringLiteral("10:00:00");
    // Leaves order 124 new, with one item of 3 x 50,00 = 150,00. Client 10 is given with the item
    // but not yet written on the order, whose cliente stays NULL until a save. Tests use that NULL
    // to prove that a save wrote nothing.
    int orderWithItems() {
        ServiceOrderEntry entry(*db);
        const int pedido = entry.newOrder(hora);
        const auto s = entry.findService(QStringLiteral("201"), QStringLiteral("1-NA LOJA"));
        entry.addItem(pedido, *s, 3, s->unit, 10, QStringLiteral("1-NA LOJA"), hora);
        return pedido;
    }
    // Filled by position, so the values must follow the order of the fields in SaveRequest. The
    // client is given as typed text, which the save itself looks up, and the forecast time as four
    // digits without a colon.
    ServiceOrderEntry::SaveRequest request(int pedido, double deposit) {
        return {pedido,
                QStringLiteral("10"),
                deposit,
                QDate(2025, 3, 7),
                QStringLiteral("1430"),
                QString(),
                QStringLiteral("10:20:00")};
    }
};

TEST_F(ServiceOrderEntryTest, ServicesAreFoundByWholeCodeAndPricedByPlace) {
    ServiceOrderEntry entry(*db);
    EXPECT_DOUBLE_EQ(entry.findService(QStringLiteral("201"), QStringLiteral("1-NA LOJA"))->unit,
                     50);
    // The same service costs 40 at the optician's: the place picks vlroticas instead of venda.
    EXPECT_DOUBLE_EQ(entry.findService(QStringLiteral("201"), QStringLiteral("2-ÓTICA"))->unit, 40);
    // None of these finds a service: 101 exists but is goods, 999 does not exist, and the others
    // are not a whole code. "201 or 1=1" must not be read as 201.
    for (const char* typed : {"101", "", "abc", "201 or 1=1", "999"})
        EXPECT_FALSE(entry.findService(QLatin1String(typed), QStringLiteral("1-NA LOJA"))) << typed;
}

TEST_F(ServiceOrderEntryTest, SaveWritesTheDepositRowAndTheBalance) {
    const int pedido = orderWithItems();
    EXPECT_TRUE(audit(QStringLiteral("AJUSTE DE ARMACAO")).found);
    EXPECT_EQ(audit(QStringLiteral("AJUSTE DE ARMACAO")).obs,
              QStringLiteral("O.S. : 000124 - 1-NA LOJA"));
    const auto r = ServiceOrderEntry(*db).save(request(pedido, 50));
    ASSERT_EQ(r.outcome, ServiceOrderEntry::SaveOutcome::Saved);
    // The deposit is a row of pedidos like an order, so it draws the next number from the same
    // counter.
    EXPECT_EQ(r.depositNumber, 125);
    EXPECT_EQ(counter(), 125);
    QSqlQuery d = run(QStringLiteral("SELECT subtotal, total, cliente, os_i, tipo, desconto, data "
                                     "FROM pedidos WHERE pedido = 125"));
    ASSERT_TRUE(d.next());
    EXPECT_DOUBLE_EQ(d.value(0).toDouble(), 50);
    EXPECT_DOUBLE_EQ(d.value(1).toDouble(), 50);
    EXPECT_EQ(d.value(2).toInt(), 10);
    // The deposit goes straight to state 2, waiting at the cashier, while its order remains in
    // state 0.
    EXPECT_EQ(d.value(3).toInt(), 2);
    EXPECT_EQ(d.value(4).toString(), QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(d.value(5).toDouble(), 0);
    EXPECT_EQ(d.value(6).toDate(), QDate(2025, 3, 5));
    QSqlQuery o = run(QStringLiteral(
        "SELECT subtotal, total, datap, horap, obs, os_i FROM pedidos WHERE pedido = 124"));
    ASSERT_TRUE(o.next());
    // Both amounts of the order become the balance, 150 - 50 = 100. The full value of the items is
    // no longer on the order's row and has to be summed from movpedido.
    EXPECT_DOUBLE_EQ(o.value(0).toDouble(), 100);
    EXPECT_DOUBLE_EQ(o.value(1).toDouble(), 100);
    EXPECT_EQ(o.value(2).toDate(), QDate(2025, 3, 7));
    EXPECT_EQ(o.value(3).toString(), QStringLiteral("1430"));
    // An empty note is stored as NULL, not as an empty text.
    EXPECT_TRUE(o.value(4).isNull());
    EXPECT_EQ(o.value(5).toInt(), 0) << "the save does not start the order";
    const auto sinal = audit(QStringLiteral("SINAL DA O.S. : 000124"));
    EXPECT_DOUBLE_EQ(sinal.valor, 50);
    EXPECT_EQ(sinal.obs, QStringLiteral("Previsão: 2025/03/07 - 1430"));
    EXPECT_DOUBLE_EQ(audit(QStringLiteral("FINAL DA O.S. : 000124")).valor, 100);
}

// A deposit above the order's items (typed before an item was deleted, or
// on another terminal) is refused at the save with nothing written: the
// cashier would take more than the order. The whole total is a deposit.
TEST_F(ServiceOrderEntryTest, ADepositAboveTheTotalSavesNothingAndNoClientSavesNothing) {
    const int pedido = orderWithItems(); // 150,00
    auto noClient = request(pedido, 50);
    // Nothing typed, a code that no client has, and a code with a letter after it, which must not
    // be taken as client 10.
    for (const char* typed : {"", "99", "10x"}) {
        noClient.clientText = QLatin1String(typed);
        EXPECT_EQ(ServiceOrderEntry(*db).save(noClient).outcome,
                  ServiceOrderEntry::SaveOutcome::NoClient);
    }
    // Still the number of the order itself: the refused saves drew none for a deposit.
    EXPECT_EQ(counter(), 124);
    // One cent above the total is the nearest amount that must be refused. The second value checks
    // that the message writes thousands with a point.
    for (const auto& [deposit, shown] :
         {std::pair{150.01, "150,01"}, std::pair{1000.0, "1.000,00"}}) {
        SCOPED_TRACE(shown);
        const auto r = ServiceOrderEntry(*db).save(request(pedido, deposit));
        EXPECT_EQ(r.outcome, ServiceOrderEntry::SaveOutcome::DepositAboveTotal);
        EXPECT_EQ(r.refusal, QStringLiteral("Sinal R$: o sinal de %1 é maior que o total da "
                                            "O.S. (150,00)")
                                 .arg(QLatin1String(shown)));
        EXPECT_EQ(counter(), 124);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM pedidos")).toInt(), 1);
        // The client was valid this time, so a NULL shows that the refusal came before anything
        // was written on the order.
        EXPECT_TRUE(
            scalar(QStringLiteral("SELECT cliente FROM pedidos WHERE pedido = 124")).isNull());
        EXPECT_FALSE(audit(QStringLiteral("SINAL DA O.S. : 000124")).found);
        EXPECT_FALSE(audit(QStringLiteral("FINAL DA O.S. : 000124")).found);
    }
    // The refusals have left the order open, so it can still be saved. A deposit equal to the
    // total is accepted and leaves a balance of 0.
    const auto r = ServiceOrderEntry(*db).save(request(pedido, 150));
    ASSERT_EQ(r.outcome, ServiceOrderEntry::SaveOutcome::Saved);
    EXPECT_DOUBLE_EQ(r.amount, 0);
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT total FROM pedidos WHERE pedido = 124")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT total FROM pedidos WHERE pedido = 125")).toDouble(), 150);
}

// The same order saved at two terminals at once (both windows on it, both
// "Gravar"): the second waits on the order, then finds it saved and writes
// nothing. Its deposit is taken once: two deposit rows would have the
// cashier take 100,00 of deposit on an order of 150,00 that counts 50,00.
TEST_F(ServiceOrderEntryTest, TwoTerminalsSavingOneOrderTakeItsDepositOnce) {
    const int pedido = orderWithItems(); // 150,00
    const ConnectionSettings settings = TestDatabase::shared().settings();
    ServiceOrderEntry::SaveOutcome outcomes[2] = {};
    QString errors[2];
    TransactionGuard holder(db->ZConnection1);
    // Holding the order's row keeps both saves waiting until both have begun. Without it one could
    // finish before the other starts, and the test would prove nothing about saving at the same
    // time.
    run(QStringLiteral("SELECT os_i FROM pedidos WHERE pedido = ? FOR UPDATE"), {pedido});
    const bool waited = qv::test::runTwoWaiting(
        db->ZConnection1, qv::test::WaitOn::RowLock,
        [&](int i, std::atomic<qlonglong>& session) {
            try {
                Tdm other(settings);
                // The number of the server session is handed out before the save, so that the
                // waiting can be watched for this connection.
                session = other.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()"))
                              .toLongLong();
                outcomes[i] = ServiceOrderEntry(other).save(request(pedido, 50)).outcome;
            } catch (const std::exception& e) {
                errors[i] = QString::fromUtf8(e.what());
            }
        },
        [&] { holder.commit(); });
    EXPECT_TRUE(waited) << "both saves should wait on the order's row";
    ASSERT_TRUE(errors[0].isEmpty() && errors[1].isEmpty())
        << errors[0].toStdString() << " / " << errors[1].toStdString();
    using Outcome = ServiceOrderEntry::SaveOutcome;
    // Which save comes first is up to the server, so either order of the outcomes is accepted. The
    // loser gets a normal outcome, not an exception.
    EXPECT_TRUE((outcomes[0] == Outcome::Saved && outcomes[1] == Outcome::NotEditing) ||
                (outcomes[0] == Outcome::NotEditing && outcomes[1] == Outcome::Saved));
    // sinal_de holds the number of the order a deposit belongs to, so this finds each deposit of
    // the order: a single one, 125, of 50, waiting at the cashier.
    EXPECT_EQ(qv::test::rowTexts(run(QStringLiteral("SELECT pedido, total, os_i FROM pedidos "
                                                    "WHERE sinal_de = ?"),
                                     {pedido})),
              QStringList{QStringLiteral("125|50|2")});
    EXPECT_EQ(counter(), 125);
    // The deposit came off once, 150 - 50. A second save taking it off again would leave 50.
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT total FROM pedidos WHERE pedido = ?"), {pedido}).toDouble(),
        100);
    // The pattern matches the endings of both FINAL and SINAL, so one query shows that each audit
    // row was written once.
    EXPECT_EQ(qv::test::rowTexts(run(QStringLiteral("SELECT historico FROM rastro WHERE historico "
                                                    "LIKE '%AL DA O.S. : 000124' ORDER BY 1"))),
              (QStringList{QStringLiteral("FINAL DA O.S. : 000124"),
                           QStringLiteral("SINAL DA O.S. : 000124")}));
}

// The steps refuse an item of no quantity, of less, or past the largest,
// whatever window read it: nothing written.
TEST_F(ServiceOrderEntryTest, AnItemOfNoQuantityOrLessIsRefused) {
    ServiceOrderEntry entry(*db);
    const int pedido = entry.newOrder(hora);
    const auto s = entry.findService(QStringLiteral("201"), QStringLiteral("1-NA LOJA"));
    // Below zero, zero itself, and one more than the largest quantity, 999.999.
    for (const double qtd : {-1.0, 0.0, 1000000.0}) {
        EXPECT_EQ(qv::test::refusalOf([&] {
                      entry.addItem(pedido, *s, qtd, s->unit, 10, QStringLiteral("1-NA LOJA"),
                                    hora);
                  }),
                  QStringLiteral("QTD inválida: informe um número maior que zero e até 999.999"))
            << qtd;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movpedido")).toInt(), 0);
    // The audit row of an added item must be missing as well, not just the item.
    EXPECT_FALSE(audit(QStringLiteral("AJUSTE DE ARMACAO")).found);
}

TEST_F(ServiceOrderEntryTest, AFailureAfterTheDepositRowLeavesNoRowAndNoMovedCounter) {
    // The order is filled while the procedure still exists, since adding an item writes an audit
    // row too.
    const int pedido = orderWithItems();
    // The deposit's audit row cannot be written: the deposit row and the
    // drawn number go back with it.
    run(QStringLiteral("DROP PROCEDURE sp_i_rastro"));
    EXPECT_ANY_THROW(ServiceOrderEntry(*db).save(request(pedido, 50)));
    // The procedure belongs to the shared database, and emptying the tables in SetUp would not
    // bring it back. Loading the script again restores it for the tests that follow.
    TestDatabase::shared().load(QString::fromLatin1(build::kSourceDir) +
                                QStringLiteral("/data/sql/procedures.sql"));
    // The counter is back at the order's own number, so the 125 drawn for the deposit is free for
    // the next save.
    EXPECT_EQ(counter(), 124);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM pedidos")).toInt(), 1);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT cliente FROM pedidos WHERE pedido = 124")).isNull());
}

TEST_F(ServiceOrderEntryTest, DeletingAnItemDeletesThatRowOnly) {
    const int pedido = orderWithItems();
    ServiceOrderEntry entry(*db);
    const auto s = entry.findService(QStringLiteral("201"), QStringLiteral("1-NA LOJA"));
    EXPECT_TRUE(entry.hasItem(pedido, 201));
    // A second row of the same service in the same order: deleting by product code would take
    // both.
    entry.addItem(pedido, *s, 1, s->unit, 10, QStringLiteral("1-NA LOJA"), hora);
    const QVector<OrderItem> items = OrderBook(*db).items(pedido);
    ASSERT_EQ(items.size(), 2);
    // Picks the row of 3 by its quantity, so the test does not depend on the order in which the
    // items are read.
    const OrderItem& three = items[0].qtd == 3 ? items[0] : items[1];
    EXPECT_TRUE(entry.deleteItem(pedido, three, 10, QStringLiteral("10:10:00")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movpedido")).toInt(), 1);
    // The row of 1 x 50,00 is what remains.
    EXPECT_DOUBLE_EQ(OrderBook(*db).itemsTotal(pedido), 50);
    const auto a = audit(QStringLiteral("PRÉ-VENDA: 000124 - AJUSTE DE ARMACAO - QTD: 3"));
    ASSERT_TRUE(a.found);
    EXPECT_EQ(a.rotina, QStringLiteral("PRÉ-VENDA"));
    EXPECT_EQ(a.operacao, QStringLiteral("E"));
    // The audit row carries the value of the whole item, 3 x 50,00.
    EXPECT_DOUBLE_EQ(a.valor, 150);
    // The order is still being filled, so an item that is gone gives false and not a refusal.
    EXPECT_FALSE(entry.deleteItem(pedido, three, 10, hora)) << "already gone";
}

// Only an order being filled takes or loses an item. Once saved (its
// balance fixed against its items, its deposit at the cashier, received or
// not), started, or a deposit row itself, every item change is refused with
// nothing written, and a second save would take a second deposit.
TEST_F(ServiceOrderEntryTest, ASavedOrdersItemsStayUnderItsDeposit) {
    const int pedido = orderWithItems(); // 3 x 50,00
    ServiceOrderEntry entry(*db);
    const auto s = entry.findService(QStringLiteral("201"), QStringLiteral("1-NA LOJA"));
    // An empty text means that the items may be changed.
    EXPECT_EQ(entry.itemsRefusal(pedido), QString()) << "being filled";
    ASSERT_EQ(entry.save(request(pedido, 100)).outcome, ServiceOrderEntry::SaveOutcome::Saved);
    const OrderItem item = OrderBook(*db).items(pedido).at(0);
    // Checked after each case: the one item and its 150, the balance of 150 - 100 = 50, and no
    // second deposit row. The single audit row is that of the item added before the save.
    const auto nothingChanged = [&] {
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movpedido")).toInt(), 1);
        EXPECT_DOUBLE_EQ(OrderBook(*db).itemsTotal(pedido), 150);
        EXPECT_DOUBLE_EQ(
            scalar(QStringLiteral("SELECT total FROM pedidos WHERE pedido = 124")).toDouble(), 50);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM pedidos")).toInt(), 2)
            << "the order and its one deposit row";
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina IN "
                                        "('PRÉ-VENDA', 'ITEM/O.S.')"))
                      .toInt(),
                  1)
            << "the one item added";
    };
    // The cases run one after another on the same order, and each keeps what the earlier ones
    // changed: the deposit is still received when the order is started. Reordering them changes
    // what they test. Number 999 was never drawn, which reads the same as an order deleted
    // meanwhile.
    const struct {
        const char* state; // what the order or its deposit went through
        const char* sql;
        int order;
        QString refusal;
    } cases[] = {
        {"saved", "", pedido, ServiceOrderEntry::savedOrderMessage()},
        {"deposit received", "UPDATE pedidos SET os_i = 3 WHERE pedido = 125", pedido,
         ServiceOrderEntry::savedOrderMessage()},
        {"a deposit row", "", 125, ServiceOrderEntry::notEditingMessage()},
        {"started", "UPDATE pedidos SET os_i = 1 WHERE pedido = 124", pedido,
         ServiceOrderEntry::notEditingMessage()},
        {"deleted", "", 999, ServiceOrderEntry::notEditingMessage()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        if (*c.sql)
            run(QLatin1String(c.sql));
        EXPECT_EQ(entry.itemsRefusal(c.order), c.refusal);
        // The item belongs to order 124 in each case, also where the order given is 125 or 999.
        // The state of the order given decides, and here it refuses with an exception, where an
        // item already gone only gives false.
        EXPECT_EQ(qv::test::refusalOf([&] { entry.deleteItem(c.order, item, 10, hora); }),
                  c.refusal);
        EXPECT_EQ(qv::test::refusalOf([&] {
                      entry.addItem(c.order, *s, 1, s->unit, 10, QStringLiteral("1-NA LOJA"), hora);
                  }),
                  c.refusal);
        // The save has one outcome for all these cases, without telling a saved order from a
        // started one.
        EXPECT_EQ(entry.save(request(c.order, 100)).outcome,
                  ServiceOrderEntry::SaveOutcome::NotEditing);
        nothingChanged();
    }
}

// Deleting a saved order (new or finished at the cashier) follows its
// deposit: without one the order goes; one still waiting at the cashier goes
// with it, as an order of its own; one that went through the cashier (paid,
// or paid and then cancelled there) refuses the deletion with nothing
// changed. A deposit row is never deleted alone while its order stands.
TEST_F(ServiceOrderEntryTest, DeletingAnOrderFollowsItsDeposit) {
    // Each row gives a deposit, the state it is put in after the save, and whether the order may
    // then be deleted. With a deposit of 0 the save writes no deposit row, so its state is not
    // used.
    const struct {
        const char* name;
        double deposit;
        int depositState;
        bool removed;
    } cases[] = {
        {"no deposit", 0, 0, true},
        {"deposit waiting at the cashier", 75, 2, true},
        {"deposit received", 75, 3, false},
        {"deposit received, its receipt cancelled", 75, 5, false},
    };
    const QString received = QStringLiteral("A O.S. 000124 não pode ser excluída: o seu sinal de "
                                            "75,00 (nº 000125) já foi recebido no caixa");
    for (const auto& c : cases) {
        for (const int orderState : {0, 2}) {
            SCOPED_TRACE(std::string(c.name) + ", order in state " + std::to_string(orderState));
            // SetUp runs once for the whole test, so each combination clears what the last one
            // left. With the counter put back to 123 the order is 124 and the deposit 125 every
            // time, as the expected messages need.
            for (const char* t : {"pedidos", "movpedido", "rastro"})
                run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
            run(QStringLiteral("UPDATE parametros SET pedido = 123"));
            const int pedido = orderWithItems(); // 3 x 50,00
            ASSERT_EQ(ServiceOrderEntry(*db).save(request(pedido, c.deposit)).outcome,
                      ServiceOrderEntry::SaveOutcome::Saved);
            run(QStringLiteral("UPDATE pedidos SET os_i = ? WHERE pedido = 124"), {orderState});
            if (c.deposit > 0)
                run(QStringLiteral("UPDATE pedidos SET os_i = ? WHERE pedido = 125"),
                    {c.depositState});
            OrderBook book(*db);
            if (c.deposit > 0) {
                // The deposit row alone, whatever became of it at the cashier.
                EXPECT_EQ(book.removalRefusal(125),
                          c.depositState == 2
                              ? QStringLiteral("O registro 000125 é o sinal da O.S. 000124 "
                                               "e não pode ser excluído sozinho: exclua a "
                                               "O.S., que leva o sinal com ela")
                              : QString());
                // Only a deposit still waiting is tied to its order in this way. The removal must
                // refuse with the same text that the check beforehand gives.
                if (c.depositState == 2) {
                    EXPECT_EQ(qv::test::refusalOf([&] { book.remove(125, hora); }),
                              book.removalRefusal(125));
                }
            }
            // Counted after the save, which writes audit rows of its own, so that a refused
            // deletion can be shown to add none.
            const int rastro = scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt();
            if (c.removed) {
                EXPECT_EQ(book.removalRefusal(pedido), QString());
                EXPECT_TRUE(book.remove(pedido, hora));
                // Zero rows means that the deposit went along with the order, without a separate
                // call for it.
                EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM pedidos")).toInt(), 0);
                EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movpedido")).toInt(), 0);
                EXPECT_TRUE(audit(QStringLiteral("Exclusão DA O.S. : 124")).found);
                const auto depositGone = audit(QStringLiteral("Exclusão DA O.S. : 125"));
                // A deposit that goes with its order gets an audit row under its own number, with
                // the client of the order. Without a deposit there must be none.
                EXPECT_EQ(depositGone.found, c.deposit > 0);
                if (depositGone.found) {
                    EXPECT_EQ(depositGone.favorecido.toInt(), 10);
                }
            } else {
                // The check and the removal itself give the same text, so a window that asks first
                // and a call that does not are refused alike.
                EXPECT_EQ(book.removalRefusal(pedido), received);
                EXPECT_EQ(qv::test::refusalOf([&] { book.remove(pedido, hora); }), received);
                EXPECT_EQ(state(124), orderState);
                EXPECT_EQ(state(125), c.depositState);
                EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movpedido")).toInt(), 1);
                EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), rastro)
                    << "no audit row of a deletion";
            }
        }
    }
}

// The order deleted at one terminal while the cashier receives its deposit
// at another: the deletion waits on the deposit row, then finds it received
// and refuses, deleting nothing; the client's 75,00 keeps its order.
TEST_F(ServiceOrderEntryTest, AnOrderDeletedWhileItsDepositIsReceivedStays) {
    const int pedido = orderWithItems(); // 3 x 50,00
    ASSERT_EQ(ServiceOrderEntry(*db).save(request(pedido, 75)).depositNumber, 125);
    const ConnectionSettings settings = TestDatabase::shared().settings();
    TransactionGuard cashier(db->ZConnection1);
    // Not committed yet: the change keeps the deposit's row locked, and the other connection can
    // neither pass it nor see the new state.
    run(QStringLiteral("UPDATE pedidos SET os_i = 3 WHERE pedido = 125"));

    std::atomic<qlonglong> session{0};
    std::atomic<bool> finished{false};
    QString refusal;
    std::thread terminal([&] {
        try {
            // The text is written by the thread and read here only after the join, so it needs no
            // lock.
            refusal = qv::test::refusalOf([&] {
                Tdm other(settings);
                session = other.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()"))
                              .toLongLong();
                OrderBook(other).remove(pedido, hora);
            });
        } catch (const std::exception& e) {
            refusal = QString::fromUtf8(e.what());
        }
        // Tells the wait below that the deletion has ended, so that it need not go on watching for
        // a lock that will not come.
        finished = true;
    });
    const bool waited = qv::test::waitForLockWaits(db->ZConnection1, {&session}, &finished);
    // The commit has to come before the join, because the thread is waiting for this very lock.
    cashier.commit();
    terminal.join();
    EXPECT_TRUE(waited) << "the deletion should wait on the deposit's row";
    EXPECT_EQ(refusal, QStringLiteral("A O.S. 000124 não pode ser excluída: o seu sinal de "
                                      "75,00 (nº 000125) já foi recebido no caixa"));
    // The order remains new and its deposit received: the deletion judged the state it found after
    // the wait, not the one from before it.
    EXPECT_EQ(state(124), 0);
    EXPECT_EQ(state(125), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movpedido")).toInt(), 1);
    EXPECT_FALSE(audit(QStringLiteral("Exclusão DA O.S. : 124")).found);
}

// A shop of the version whose deposit rows named no order: the set-up ties
// each to the order its save's audit row names, once. A deposit row that
// could be either of two orders' (one client, day and amount: 132 and 133
// for 130 and 131; 142 for 140 and 141), a row that is one of two an order
// could have (161 and 162 for 160), and a row drawn before the order (150
// for 151) stay untied. The tied order, its deposit received, is then
// refused deletion.
TEST(ServiceOrderSetUp, TheDepositsAnEarlierVersionWroteAreTiedToTheirOrder) {
    // A database of its own, because the test takes a column away from pedidos, which the shared
    // one needs.
    TestDatabase scratch;
    Connection c;
    c.setSettings(scratch.settings());
    test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::Kept);
    // Without the column and its index the tables name no order for a deposit, so the set-up
    // script has to add them and work out the ties.
    c.run(QStringLiteral("ALTER TABLE pedidos DROP INDEX ix_pedidos_sinal_de, DROP COLUMN "
                         "sinal_de"));
    // An order saved (its time and forecast) and a deposit row (neither).
    const auto order = [&](int pedido, int cliente, int valor) {
        c.run(QStringLiteral("INSERT INTO pedidos (pedido, subtotal, total, cliente, data, hora, "
                             "datap, os_i, tipo) VALUES (?, ?, ?, ?, '2025-03-05', '10:00:00', "
                             "'2025-03-07', 0, 'S')"),
              {pedido, valor, valor, cliente});
        // The save's audit row is what names the order: the number is in the text, padded to six
        // digits as in 000124, with the client and the amount beside it.
        c.run(QStringLiteral("INSERT INTO rastro (data, hora, operador, operacao, rotina, "
                             "historico, favorecido, valor, obs) VALUES ('2025-03-05', "
                             "'10:20:00', 'ANA', 'I', 'O.S.', ?, ?, ?, '')"),
              {QStringLiteral("SINAL DA O.S. : %1").arg(pedido, 6, 10, QLatin1Char('0')), cliente,
               valor});
    };
    // A deposit is known by its missing time and forecast. It gets no audit row here, so nothing
    // names its number directly.
    const auto deposit = [&](int pedido, int cliente, int valor) {
        c.run(QStringLiteral("INSERT INTO pedidos (pedido, subtotal, total, desconto, cliente, "
                             "data, hora, datap, os_i, tipo) VALUES (?, ?, ?, 0, ?, '2025-03-05', "
                             "NULL, NULL, 2, 'S')"),
              {pedido, valor, valor, cliente});
    };
    order(124, 10, 75);
    // 125 matches the audit row of order 124 by client, day and amount, 75. 126 has the same
    // client and day but 50, so it must stay untied.
    c.run(QStringLiteral("INSERT INTO pedidos (pedido, subtotal, total, desconto, cliente, data, "
                         "hora, datap, os_i, tipo) VALUES (125, 75, 75, 0, 10, '2025-03-05', "
                         "NULL, NULL, 3, 'S'), (126, 50, 50, 0, 10, '2025-03-05', NULL, NULL, "
                         "2, 'S')"));
    c.run(QStringLiteral("INSERT INTO movpedido (venda, produto, und, qtd, unit, total) VALUES "
                         "(124, 201, 'UN', 2, 50, 100)"));
    // Each order saved, and each deposit row, of its client and amount.
    const std::tuple<int, int, int, bool> rows[] = {
        {130, 11, 20, true}, {131, 11, 20, true}, {132, 11, 20, false}, {133, 11, 20, false},
        {140, 12, 30, true}, {141, 12, 30, true}, {142, 12, 30, false}, {150, 13, 40, false},
        {151, 13, 40, true}, {160, 14, 50, true}, {161, 14, 50, false}, {162, 14, 50, false}};
    // The rows marked true are written as saved orders with their audit row, the others as bare
    // deposit rows.
    for (const auto& [pedido, cliente, valor, saved] : rows)
        saved ? order(pedido, cliente, valor) : deposit(pedido, cliente, valor);
    const QString schema =
        QString::fromLatin1(qv::build::kSourceDir) + QStringLiteral("/data/sql/schema.sql");
    // The script is loaded twice, and the second time must neither change the tie nor add one.
    for (int run = 0; run < 2; ++run) {
        scratch.load(schema);
        c.close();
        // Each tie reads as deposit, bar, order. The one expected is 125 to 124; each doubtful row
        // from 132 to 162 is left out.
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(pedido, '|', sinal_de) "
                                          "ORDER BY pedido) FROM pedidos WHERE sinal_de IS NOT "
                                          "NULL"))
                      .toString(),
                  QStringLiteral("125|124"));
    }
    Tdm dm(scratch.settings());
    EXPECT_EQ(OrderBook(dm).removalRefusal(124), OrderBook::depositReceivedMessage(124, 125, 75));
}

TEST_F(ServiceOrderEntryTest, ForecastAddsHhmmDurationsWithNormalCarrying) {
    // The last two digits are minutes and those before them hours, so 0130 is 60 + 30. Two digits
    // alone are minutes, and an empty text or one that is not a number counts as 0.
    EXPECT_EQ(ServiceOrderEntry::durationMinutes(QStringLiteral("0130")), 90);
    EXPECT_EQ(ServiceOrderEntry::durationMinutes(QStringLiteral("45")), 45);
    EXPECT_EQ(ServiceOrderEntry::durationMinutes(QStringLiteral("")), 0);
    EXPECT_EQ(ServiceOrderEntry::durationMinutes(QStringLiteral("1h")), 0);
    ServiceOrderEntry entry(*db);
    const int pedido = orderWithItems(); // 201: 1:30
    const auto s = entry.findService(QStringLiteral("202"), QStringLiteral("1-NA LOJA"));
    entry.addItem(pedido, *s, 1, s->unit, 10, QStringLiteral("1-NA LOJA"), hora); // 0:45
    // 10:50 plus 1:30 plus 0:45 is 13:05. The item of service 201 has a quantity of 3 but counts
    // its time once. The minutes carry into the hour: 50 + 15 gives 5 and one hour more.
    EXPECT_EQ(entry.proposedForecast(pedido, QDateTime(QDate(2025, 3, 5), QTime(10, 50))),
              QDateTime(QDate(2025, 3, 5), QTime(13, 5)));
    EXPECT_EQ(entry.proposedForecast(pedido, QDateTime(QDate(2025, 3, 5), QTime(22, 30))),
              QDateTime(QDate(2025, 3, 6), QTime(0, 45)))
        << "past midnight the date moves on";
}

} // namespace
