// The order query, the cancellation of a paid order and its return to the
// cashier, on orders received through the real receipt.
#include "platform/core/AppError.h"
#include "platform/locale/NumberFormat.h"
#include "serviceorders/OrderCancellation.h"
#include "serviceorders/OrderForm.h"
#include "serviceorders/OrderQuery.h"
#include "tests/serviceorders/PaidOrderFixture.h"
#include "tests/support/Refusals.h"

using namespace qv;

namespace {

class OrderCancellationTest : public qv::test::PaidOrderFixture {
protected:
    using Outcome = OrderCancellation::Outcome;
    // The listed rows "pedido kind total" for a filter.
    QString listed(const OrderFilter& f) {
        Query list(db->ZConnection1);
        OrderQuery::open(list, f);
        QStringList out;
        for (list.first(); !list.eof(); list.next())
            out << list.fieldByName(QStringLiteral("pedido")).asString() + QLatin1Char(' ') +
                       list.fieldByName(QStringLiteral("descricao")).asString() + QLatin1Char(' ') +
                       list.fieldByName(QStringLiteral("total")).asString();
        out.sort(); // the kinds of one order come in no set order
        return out.join(QLatin1Char('|'));
    }
    // What a cancellation changes, to compare before and after a refusal.
    QString written() {
        return rows(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM movestoque), (SELECT COUNT(*) FROM historicoclie), "
            "(SELECT COUNT(*) FROM docreceber), (SELECT COUNT(*) FROM rastro), "
            "(SELECT estoque FROM produtos WHERE codigo = 301)"));
    }
    Outcome cancel(int pedido) {
        return OrderCancellation(*db).cancel(pedido, QStringLiteral("11:00:00"));
    }
    QString audits(const QString& like) {
        return rows(QStringLiteral("SELECT rotina, operacao, historico, favorecido, obs FROM "
                                   "rastro WHERE historico LIKE ? ORDER BY rotina, favorecido"),
                    {like});
    }
};

TEST_F(OrderCancellationTest, FiltersAreBoundAndAPaymentRowIsAListRow) {
    addOrder(141, {{201, 30}}, 30, 11);
    receive(141, 30, 30, 0);
    struct Case {
        const char* name;
        OrderFilter filter;
        const char* expected;
    } cases[] = {
        {"all paid", {}, "140 CARTÃO DE CRÉDITO 70|140 DINHEIRO 50|141 DINHEIRO 30"},
        {"kind code from the entry",
         {false, {}, QStringLiteral("CC - CARTÃO DE CRÉDITO"), {}, {}, {}},
         "140 CARTÃO DE CRÉDITO 70"},
        {"client", {false, {}, {}, {}, {}, QStringLiteral(" 11 ")}, "141 DINHEIRO 30"},
        {"order number", {false, QStringLiteral("141"), {}, {}, {}, {}}, "141 DINHEIRO 30"},
        {"period",
         {false, {}, {}, QStringLiteral("06/03/2025"), QStringLiteral("07/03/2025"), {}},
         ""},
        {"one date alone does not filter",
         {false, {}, {}, QStringLiteral("06/03/2025"), QStringLiteral("  /  /    "), {}},
         "140 CARTÃO DE CRÉDITO 70|140 DINHEIRO 50|141 DINHEIRO 30"},
        {"text that would be SQL is a value",
         {false, {}, QStringLiteral("' OR 1=1 -- x"), {}, {}, {}},
         ""},
        {"cancelled", {true, {}, {}, {}, {}, {}}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listed(c.filter).toStdString(), c.expected) << c.name;

    for (const auto& [filter, message] :
         {std::pair{OrderFilter{false, {}, {}, {}, {}, QStringLiteral("1 OR 1=1")},
                    "Cliente não Localizado"},
          std::pair{
              OrderFilter{
                  false, {}, {}, QStringLiteral("31/02/2025"), QStringLiteral("05/03/2025"), {}},
              "Data Inválida!"}}) {
        try {
            listed(filter);
            ADD_FAILURE() << message;
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(message));
        }
    }
}

TEST_F(OrderCancellationTest, CancellingUndoesTheReceiptAndReceivingAgainStartsAfresh) {
    // Rows of the client's that are not the order's.
    run(QStringLiteral("INSERT INTO historicoclie (cliente, data, servico, pedido) VALUES "
                       "(10, '2025-03-05', 201, 99)"));
    run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor) "
                       "VALUES (10, 'CC', '140', '2025-02-01', '2025-03-01', 10)"));
    ASSERT_EQ(stock(301), 4);
    ASSERT_EQ(stock(401), 4);

    EXPECT_EQ(OrderCancellation(*db).returnToCashier(140, QStringLiteral("11:00:00")),
              Outcome::WrongState);
    ASSERT_EQ(cancel(140), Outcome::Done);
    EXPECT_EQ(state(140), 5);
    EXPECT_EQ(audits(QStringLiteral("CANCELAMENTO%")),
              QStringLiteral("DOC. RECEBER E CANCELAMENTO DA O.S. - 140 10 |"
                             "O.S. C CANCELAMENTO DA O.S. - 140 10 "));
    // The operator's card title of the receipt goes; the client's own title
    // of that day and an older title numbered alike stay.
    EXPECT_EQ(rows(QStringLiteral("SELECT cliente, doc, emissao FROM docreceber ORDER BY doc")),
              QStringLiteral("10 140 2025-02-01|10 77 2025-03-05"));
    EXPECT_EQ(rows(QStringLiteral("SELECT pedido FROM historicoclie")), QStringLiteral("99"));
    EXPECT_EQ(stock(301), 5);
    EXPECT_EQ(stock(401), 5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movestoque")).toInt(), 0);
    EXPECT_EQ(audits(QStringLiteral("%Cancel:%")),
              QStringLiteral("ESTOQUE A Estoque Anterior: 4 - Cancel: 1 - Estoque Atual: 5 301 "
                             "140|ESTOQUE A Estoque Anterior: 4 - Cancel: 1 - Estoque Atual: 5 "
                             "401 140"));
    // The payment rows stay for the cancelled list.
    EXPECT_EQ(listed({true, {}, {}, {}, {}, {}}),
              QStringLiteral("140 CARTÃO DE CRÉDITO 70|140 DINHEIRO 50"));
    EXPECT_EQ(listed({}), QString());

    EXPECT_EQ(cancel(140), Outcome::WrongState);
    EXPECT_EQ(cancel(999), Outcome::NotFound);

    ASSERT_EQ(OrderCancellation(*db).returnToCashier(140, QStringLiteral("11:05:00")),
              Outcome::Done);
    EXPECT_EQ(state(140), 2);
    EXPECT_EQ(audits(QStringLiteral("Retornar%")),
              QStringLiteral("O.S. C Retornar ao Caixa O.S. - 140 10 "));

    receive(140, 120, 120, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT formapgto, total FROM pedidospg")),
              QStringLiteral("AV 120"));
    EXPECT_EQ(rows(QStringLiteral("SELECT TipoMov, produto FROM movestoque ORDER BY TipoMov")),
              QStringLiteral("SB 401|SV 301"));
    EXPECT_EQ(stock(301), 4);
}

TEST_F(OrderCancellationTest, ASettledTitleRefusesTheCancellationWritingNothing) {
    run(QStringLiteral("UPDATE docreceber SET pgto = '2025-03-06' WHERE doc = '140'"));
    const QString before = written();
    EXPECT_EQ(cancel(140), Outcome::TitlesSettled);
    EXPECT_EQ(state(140), 3);
    EXPECT_EQ(written(), before);
}

// A note of the receipt's exits declared what they hold: while it stands
// the order is not cancelled, nothing written; once it is cancelled at the
// authority the order cancels as before.
TEST_F(OrderCancellationTest, ANoteOfTheReceiptsExitsKeepsTheOrder) {
    const QString key = QStringLiteral("35250312345678000195550010000000811000000810");
    run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                       "chave, situacao, cliente) SELECT 55, 1, 81, '140', 'SV', ?, 'autorizada', "
                       "cliente FROM pedidos WHERE pedido = 140"),
        {key});
    const QString before = written();
    try {
        cancel(140);
        ADD_FAILURE() << "the order was cancelled under its note";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("A NF-e 81 (série 1, chave %1) desta O.S. está autorizada pela "
                                 "SEFAZ: cancele-a primeiro na janela da NF-e (\"Cancelar\", "
                                 "evento 110111 de cancelamento) e depois cancele a O.S.")
                      .arg(key));
    }
    EXPECT_EQ(state(140), 3);
    EXPECT_EQ(written(), before);
    run(QStringLiteral("UPDATE nfe_emissao SET situacao = 'cancelada'"));
    EXPECT_EQ(cancel(140), Outcome::Done);
}

// The cancellation is one command: its last row refused by the server, the
// stock, titles, history and the order's state stay as the receipt left them.
TEST_F(OrderCancellationTest, AFailureAtTheEndUndoesTheWholeCancellation) {
    const QString before = written();
    run(QStringLiteral("CREATE TRIGGER last_audit_refused BEFORE INSERT ON rastro FOR EACH ROW "
                       "BEGIN IF NEW.operacao = 'C' THEN SIGNAL SQLSTATE '45000' SET "
                       "MESSAGE_TEXT = 'recusado'; END IF; END"));
    EXPECT_ANY_THROW(cancel(140));
    run(QStringLiteral("DROP TRIGGER last_audit_refused"));
    EXPECT_EQ(state(140), 3);
    EXPECT_EQ(written(), before);
}

// A received deposit is not cancelled while its order stands: the order's
// balance was saved less the deposit, so the cashier would charge 50,00 for
// 200,00 of service and the services closing would leave the 150,00 out.
// Refused, nothing written, whether the order is new, started, waiting at
// the cashier or paid; once the order is cancelled the deposit goes too.
TEST_F(OrderCancellationTest, AReceivedDepositIsCancelledOnlyAfterItsOrder) {
    ASSERT_NO_FATAL_FAILURE(orderWithReceivedDeposit());
    const QString head = QStringLiteral(
        "O registro 000124 é o sinal da O.S. 000150 e não pode ser cancelado sozinho: ");
    const QString received = QStringLiteral(
        "SELECT P.pedido, G.formapgto, G.total FROM pedidospg G JOIN pedidos P ON "
        "P.pedido = G.pedido WHERE P.pedido IN (124, 150) AND P.os_i <> 5 ORDER BY P.pedido");
    const auto refused = [&](const QString& why) {
        const QString before = written();
        EXPECT_EQ(OrderCancellation(*db).cancelRefusal(124), why);
        EXPECT_EQ(qv::test::refusalOf([&] { cancel(124); }), why);
        EXPECT_EQ(state(124), 3);
        EXPECT_EQ(written(), before);
    };
    for (const int orderState : {0, 1, 2}) {
        SCOPED_TRACE(orderState);
        run(QStringLiteral("UPDATE pedidos SET os_i = ? WHERE pedido = 150"), {orderState});
        refused(head + QStringLiteral("a O.S. ainda não foi recebida no caixa; receba-a e "
                                      "cancele-a primeiro"));
    }
    receive(150, 50, 50, 0);
    refused(head + QStringLiteral("cancele primeiro a O.S."));
    EXPECT_EQ(rows(received), QStringLiteral("124 AV 150|150 AV 50"))
        << "the closing's rows: 200,00 for 200,00 of service";

    ASSERT_EQ(cancel(150), Outcome::Done);
    EXPECT_EQ(OrderCancellation(*db).cancelRefusal(124), QString());
    ASSERT_EQ(cancel(124), Outcome::Done);
    EXPECT_EQ(state(124), 5);
    EXPECT_EQ(rows(received), QString());
}

// With its deposit cancelled, an order neither goes back to the cashier nor
// is received there (the state an earlier version could leave), nothing
// written; the deposit returned to the cashier and received again, the
// order is received for its balance.
TEST_F(OrderCancellationTest, AnOrderWhoseDepositIsCancelledIsNotReceived) {
    ASSERT_NO_FATAL_FAILURE(orderWithReceivedDeposit());
    run(QStringLiteral("UPDATE pedidos SET os_i = 2 WHERE pedido = 150"));
    receive(150, 50, 50, 0);
    ASSERT_EQ(cancel(150), Outcome::Done);
    ASSERT_EQ(cancel(124), Outcome::Done);
    const QString why = QStringLiteral(
        "O sinal de 150,00 (nº 000124) da O.S. 000150 foi cancelado: retorne primeiro o sinal ao "
        "caixa");
    const QString payments =
        QStringLiteral("SELECT pedido, formapgto, total FROM pedidospg ORDER BY pedido, formapgto");
    const QString before = written() + rows(payments);
    // The O.S. window and its printout show no deposit paid: the client
    // got it back.
    const auto depositShown = [&] {
        const QString total = FormatMoney(OrderBook(*db).depositTotal(150));
        EXPECT_EQ(OrderForm::printout(*db, 150).depositText, total);
        return total;
    };
    EXPECT_EQ(depositShown(), QStringLiteral("0,00"));

    EXPECT_EQ(OrderCancellation(*db).returnRefusal(150), why);
    EXPECT_EQ(qv::test::refusalOf(
                  [&] { OrderCancellation(*db).returnToCashier(150, QStringLiteral("11:05:00")); }),
              why);
    EXPECT_EQ(state(150), 5);
    run(QStringLiteral("UPDATE pedidos SET os_i = 2 WHERE pedido = 150"));
    EXPECT_EQ(qv::test::refusalOf([&] { receive(150, 50, 50, 0); }), why);
    EXPECT_EQ(state(150), 2);
    EXPECT_EQ(written() + rows(payments), before);

    EXPECT_EQ(OrderCancellation(*db).returnRefusal(124), QString());
    ASSERT_EQ(OrderCancellation(*db).returnToCashier(124, QStringLiteral("11:10:00")),
              Outcome::Done);
    receive(124, 150, 150, 0);
    EXPECT_EQ(depositShown(), QStringLiteral("150,00"));
    receive(150, 50, 50, 0);
    EXPECT_EQ(state(150), 3);
}

} // namespace
