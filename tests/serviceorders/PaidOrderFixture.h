#pragma once
// The cashier's shop with orders received through the real receipt: order
// 140 (frame 301 at 120,00) paid 50,00 in cash and 70,00 by credit card on
// 05/03/2025, and client 10's own title "77" issued that day; an order with
// a received deposit on request.
#include "serviceorders/OrderReceipt.h"
#include "serviceorders/ServiceOrderEntry.h"
#include "tests/serviceorders/CashierFixture.h"

namespace qv::test {

class PaidOrderFixture : public CashierFixture {
protected:
    void SetUp() override {
        CashierFixture::SetUp();
        run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                           "liquido) VALUES (10, 'CC', '77', '2025-03-05', '2025-04-04', 30, 30)"));
        addOrder(140, {{301, 120}});
        receive(140, 120, 50, 70);
    }

    // Service order 150 of client 10, 2 x 100,00 of service 201, saved with
    // a deposit of 150,00 (row 124), the deposit received in cash: the order
    // is left new with 50,00 to receive.
    void orderWithReceivedDeposit() {
        run(QStringLiteral("INSERT INTO pedidos (pedido, tipo, os_i, `data`, hora) VALUES "
                           "(150, 'S', 0, '2025-03-05', '09:30:00')"));
        run(QStringLiteral("INSERT INTO movpedido (venda, produto, und, qtd, unit, total) VALUES "
                           "(150, 201, 'UN', 2, 100, 200)"));
        ServiceOrderEntry::SaveRequest save;
        save.pedido = 150;
        save.clientText = QStringLiteral("10");
        save.deposit = 150;
        save.datap = QDate(2025, 3, 7);
        save.horap = QStringLiteral("1430");
        save.hora = QStringLiteral("09:40:00");
        ASSERT_EQ(ServiceOrderEntry(*db).save(save).depositNumber, 124);
        receive(124, 150, 150, 0);
    }

    // Receives an order of `total` with `cash` and `credit` as typed.
    void receive(int pedido, double total, double cash, double credit) {
        OrderReceipt(*db).FecharRecebimento(request(pedido, total, cash, credit));
    }
};

} // namespace qv::test
