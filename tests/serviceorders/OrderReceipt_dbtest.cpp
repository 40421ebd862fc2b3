// Receiving an order at the cashier against the private server.
#include "platform/core/AppError.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/NumberFormat.h"
#include "serviceorders/OrderReceipt.h"
#include "tests/serviceorders/CashierFixture.h"
#include "tests/support/ServerState.h"

#include <QSqlRecord>
#include <atomic>
#include <thread>

using namespace qv;

namespace {

// The tests call the receipt directly, without a window, and then compare whole rows of the tables
// it writes. Products 301 and 401 both start with 5 in stock.
class OrderReceiptTest : public qv::test::CashierFixture {
protected:
    OrderReceipt::Receipt receive(const OrderReceipt::Request& r) {
        return OrderReceipt(*db).FecharRecebimento(r);
    }
    // Everything a receipt writes, to compare before and after a refusal.
    QString written() {
        // Gives one line of seven values: exits, history rows, titles, payments, audit rows, total
        // stock, and the state, payment date and liberado of order 124. A service of 80 paid in
        // cash gives "0 1 0 1 2 10 3/2025-03-05/7" when liberado was 7. IFNULL is needed because
        // CONCAT with one NULL is NULL as a whole.
        return rows(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM movestoque), (SELECT COUNT(*) FROM historicoclie), "
            "(SELECT COUNT(*) FROM docreceber), (SELECT COUNT(*) FROM pedidospg), "
            "(SELECT COUNT(*) FROM rastro), (SELECT SUM(estoque) FROM produtos), "
            "(SELECT CONCAT(os_i, '/', IFNULL(datapg, '-'), '/', IFNULL(liberado, '-')) FROM "
            "pedidos WHERE pedido = 124)"));
    }
};

TEST_F(OrderReceiptTest, ServiceAndGoodsPaidInCashAndCredit) {
    addOrder(124, {{201, 50}, {301, 150}});
    const OrderReceipt::Receipt receipt = receive(request(124, 200, 100, 100));

    // The service makes no exit. The frame leaves as a sale, SV, and product 401 goes with it as a
    // bonus, SB, although it is not an item of the order. Descending order puts SV first.
    EXPECT_EQ(rows(QStringLiteral("SELECT TipoMov, tipo, documento, produto, qtd, VlrUnit, "
                                  "VlrTotal, favorecido, vendedor, `local`, `data` FROM "
                                  "movestoque ORDER BY TipoMov DESC")),
              QStringLiteral("SV S 124 301 1 150 150 10 5 1 2025-03-05|"
                             "SB S 124 401 1 3 3 21 5 1 2025-03-05"));
    EXPECT_EQ(stock(301), 4);
    EXPECT_EQ(stock(401), 4);
    // The client's history takes one row for each item of the order, the service included, but
    // none for the bonus.
    EXPECT_EQ(rows(QStringLiteral("SELECT cliente, `data`, hora, servico, qtd, valor, pedido "
                                  "FROM historicoclie ORDER BY servico")),
              QStringLiteral("10 2025-03-05 10:00:00 201 1 50 124|"
                             "10 2025-03-05 10:00:00 301 1 150 124"));
    // Only the card part becomes a title, and it is owed by client 9017, the card operator, with
    // the buyer named in obs. The net is 100 less 3%, 97, and it falls due 30 days after 5 March,
    // on 4 April.
    EXPECT_EQ(rows(QStringLiteral("SELECT cliente, tipo, doc, emissao, valor, liquido, vencto, "
                                  "obs FROM docreceber")),
              QStringLiteral("9017 CC 124 2025-03-05 100 97 2025-04-04 "
                             "CLIENTE: JOAO DA SILVA - 10"));
    EXPECT_EQ(rows(QStringLiteral("SELECT formapgto, total, parcelas FROM pedidospg WHERE "
                                  "pedido = 124 ORDER BY formapgto")),
              QStringLiteral("AV 100 1|CC 100 1"));
    // liberado was empty before, so the receipt fills it with the cashier's own code, 3, the same
    // as opcaixa.
    EXPECT_EQ(rows(QStringLiteral("SELECT os_i, datapg, opcaixa, liberado, desconto FROM pedidos "
                                  "WHERE pedido = 124")),
              QStringLiteral("3 2025-03-05 3 3 0"));
    EXPECT_EQ(receipt.memo, QStringList({QStringLiteral("DINHEIRO - 100,00"),
                                         QStringLiteral("CARTÃO CREDITO - 100,00")}));
    EXPECT_EQ(receipt.clienteNome, QStringLiteral("JOAO DA SILVA"));
    ASSERT_EQ(receipt.items.size(), 2u);
    EXPECT_EQ(receipt.items[1].nome, QStringLiteral("ARMACAO ACETATO"));

    // The audit trail, opening to closing.
    EXPECT_EQ(rows(QStringLiteral("SELECT rotina, operacao, historico, favorecido, valor, obs, "
                                  "operador FROM rastro")),
              QStringLiteral(
                  "O.S. A INICIAR REC. O.S. : 124 10 200  MARIA|"
                  "ESTOQUE A Estoque Anterior: 5 - Venda: 1 - Estoque Atual: 4 301 0 Pedido: - "
                  "124 MARIA|"
                  "MOV. ESTOQUE I SV - QTD: 1 301 150 Pedido: - 124 MARIA|"
                  "ESTOQUE A Estoque Anterior: 5 - Bonificado: 1 - Estoque Atual: 4 401 0 Pedido: "
                  "- 124 MARIA|"
                  "MOV. ESTOQUE I SB - QTD: 1 401 3 Pedido: - 124 MARIA|"
                  "O.S. A FINALIZAR REC. O.S. : 124 10 200  MARIA"));
}

TEST_F(OrderReceiptTest, CashOverTheTotalPaysTheTotalAndAReleasedOrderKeepsItsTechnician) {
    addOrder(124, {{201, 80}});
    // With a technician already set, the receipt must keep the 7 and not write the cashier's code
    // over it.
    run(QStringLiteral("UPDATE pedidos SET liberado = 7 WHERE pedido = 124"));
    const OrderReceipt::Receipt receipt = receive(request(124, 80, 100, 0));
    // The payment row holds what the shop keeps, 100 less 20 of change, and not the 100 handed
    // over.
    EXPECT_EQ(rows(QStringLiteral("SELECT formapgto, total FROM pedidospg")),
              QStringLiteral("AV 80"));
    EXPECT_EQ(receipt.memo, QStringList{QStringLiteral("DINHEIRO - 80,00")});
    EXPECT_EQ(receipt.trocoText, QStringLiteral("20,00"));
    // Services only: nothing leaves stock, no title for cash.
    EXPECT_EQ(written(), QStringLiteral("0 1 0 1 2 10 3/2025-03-05/7"));
}

TEST_F(OrderReceiptTest, CashThatAllGoesBackAsChangeIsNoPayment) {
    addOrder(124, {{201, 80}});
    // 10 in cash and 100 on the card for 80: 30 of change, more than the cash.
    receive(request(124, 80, 10, 100));
    // The cash left after the change would be 10 - 30, below zero, so no AV row is written. The
    // card row keeps the full 100.
    EXPECT_EQ(rows(QStringLiteral("SELECT formapgto, total FROM pedidospg")),
              QStringLiteral("CC 100"));
}

TEST_F(OrderReceiptTest, TitlesOfEachTermKind) {
    addOrder(124, {{201, 50}});
    OrderReceipt::Request r = request(124, 50, 0, 0);
    // The texts are the amounts as typed at the cashier, and the split below repeats them by kind:
    // 20 + 25 + 5 makes the 50 of the order.
    r.debitoText = QStringLiteral("20,00");
    r.faturadoText = QStringLiteral("25,00");
    r.depositoText = QStringLiteral("5,00");
    r.pagoText = QStringLiteral("50,00");
    // Only the debit card names a client of its own, the operator 9018. The other two carry 0: the
    // title of SD then falls to the order's client, 10, and TB makes no title.
    r.split = {{QStringLiteral("CD"), 20, 9018, 1},
               {QStringLiteral("SD"), 25, 0, 1},
               {QStringLiteral("TB"), 5, 0, 1}};
    receive(r);
    // The debit operator has no days of its own: the kind's day; the billed
    // part is the client's own title.
    EXPECT_EQ(rows(QStringLiteral("SELECT cliente, tipo, valor, liquido, vencto, IFNULL(obs, '-') "
                                  "FROM docreceber ORDER BY tipo")),
              QStringLiteral("9018 CD 20 19.6 2025-03-06 CLIENTE: JOAO DA SILVA - 10|"
                             "10 SD 25 25 2025-04-04 -"));
    // The payment rows use other codes than the split for two of the kinds: SD is stored as FD and
    // TB as PI.
    EXPECT_EQ(rows(QStringLiteral("SELECT formapgto, total FROM pedidospg ORDER BY formapgto")),
              QStringLiteral("CD 20|FD 25|PI 5"));
}

TEST_F(OrderReceiptTest, OnlyAnOrderAtTheCashierIsReceived) {
    addOrder(124, {{301, 150}});
    receive(request(124, 150, 150, 0));
    // Taken after the first, valid receipt, so the comparison shows that the refused ones added
    // nothing, not even an opening audit row.
    const QString after = written();
    // A repeat, or an order in another state, writes nothing.
    EXPECT_THROW(receive(request(124, 150, 150, 0)), AppError);
    EXPECT_THROW(receive(request(999, 150, 150, 0)), AppError);
    EXPECT_EQ(written(), after);
}

TEST_F(OrderReceiptTest, AFailureAfterTheStockExitsLeavesTheOrderAtTheCashier) {
    addOrder(124, {{201, 50}, {301, 150}});
    const QString before = written();
    // The history rows are written after the stock exits.
    run(QStringLiteral("CREATE TRIGGER historicoclie_fails BEFORE INSERT ON historicoclie FOR "
                       "EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha'"));
    EXPECT_THROW(receive(request(124, 200, 100, 100)), DatabaseError);
    // The trigger belongs to the database and would outlive this test and fail the later ones.
    // Dropping it also commits implicitly, so writes left pending on the connection would show up
    // in the comparison that follows.
    run(QStringLiteral("DROP TRIGGER historicoclie_fails"));
    EXPECT_EQ(written(), before);
    EXPECT_EQ(state(124), 2);
}

TEST_F(OrderReceiptTest, ACardOperatorThatIsNotRegisteredStopsTheReceipt) {
    addOrder(124, {{201, 50}, {301, 150}});
    // 9017 is the client that the credit card's title is issued to.
    run(QStringLiteral("DELETE FROM clientes WHERE codigo = 9017"));
    const QString before = written();
    try {
        receive(request(124, 200, 100, 100));
        // Reached only if the receipt went through; without it the test would pass when nothing is
        // thrown.
        ADD_FAILURE() << "a title of client 9017 would be orphaned";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cliente não Localizado"));
    }
    EXPECT_EQ(written(), before);
    EXPECT_EQ(state(124), 2);
}

TEST_F(OrderReceiptTest, AReceiptAfterACancellationReplacesThePayments) {
    addOrder(124, {{301, 150}});
    receive(request(124, 150, 50, 100));
    // The cancellation gives the stock back, drops the exits and titles,
    // keeps the payment rows; the order returns to the cashier.
    run(QStringLiteral("UPDATE produtos SET estoque = 5"));
    // The exits and titles go, but pedidospg is left alone, so the second receipt meets the old
    // rows of 50 in cash and 100 by card.
    run(QStringLiteral("DELETE FROM movestoque"));
    run(QStringLiteral("DELETE FROM docreceber"));
    run(QStringLiteral("UPDATE pedidos SET os_i = 2 WHERE pedido = 124"));

    receive(request(124, 150, 150, 0));
    // One row of 150 shows that the old payments were replaced. Had they been kept, the order
    // would count 300 as paid.
    EXPECT_EQ(rows(QStringLiteral("SELECT formapgto, total FROM pedidospg")),
              QStringLiteral("AV 150"));
    EXPECT_EQ(rows(QStringLiteral("SELECT TipoMov, produto FROM movestoque ORDER BY TipoMov "
                                  "DESC")),
              QStringLiteral("SV 301|SB 401"));
    EXPECT_EQ(stock(301), 4);
    EXPECT_EQ(state(124), 3);
}

// Two cashiers receive the same order at once: the second waits on the
// order's row, then finds it paid and takes nothing more from stock.
TEST_F(OrderReceiptTest, TwoReceiptsAtOnceReceiveOnce) {
    addOrder(124, {{301, 150}});
    const OrderReceipt::Request r = request(124, 150, 150, 0);
    const ConnectionSettings settings = qv::test::TestDatabase::shared().settings();
    // This connection holds the order's row first, so that both receipts are sure to be under way
    // and queued on it before either can finish.
    TransactionGuard holder(db->ZConnection1);
    run(QStringLiteral("SELECT os_i FROM pedidos WHERE pedido = 124 FOR UPDATE"));

    QString errors[2];
    std::atomic<qlonglong> sessions[2] = {0, 0};
    auto receiving = [&](int i) {
        try {
            // Each thread opens its own data module, since a Qt database connection may be used
            // only from the thread that created it.
            Tdm other(settings);
            sessions[i] =
                other.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            OrderReceipt(other).FecharRecebimento(r);
        } catch (const std::exception& e) {
            // An exception leaving a thread would end the whole program, so its text is kept for
            // the checks after the join.
            errors[i] = QString::fromUtf8(e.what());
        }
    };
    std::thread first(receiving, 0);
    std::thread second(receiving, 1);
    // An EXPECT and not an ASSERT: returning here would destroy two threads not yet joined, which
    // ends the program.
    EXPECT_TRUE(qv::test::waitForLockWaits(db->ZConnection1, {&sessions[0], &sessions[1]}))
        << "both receipts should wait on the order's row";
    holder.commit();
    first.join();
    second.join();

    // True when exactly one of the two failed. Either thread may be the one that wins the row.
    EXPECT_NE(errors[0].isEmpty(), errors[1].isEmpty())
        << errors[0].toStdString() << " / " << errors[1].toStdString();
    EXPECT_EQ(stock(301), 4);
    // Two exits are those of a single receipt: the frame and its bonus.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM movestoque")), QStringLiteral("2"));
    EXPECT_EQ(rows(QStringLiteral("SELECT formapgto, total FROM pedidospg")),
              QStringLiteral("AV 150"));
    EXPECT_EQ(state(124), 3);
}

} // namespace
