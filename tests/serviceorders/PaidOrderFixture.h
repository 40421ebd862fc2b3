#pragma once
// The cashier's shop with orders received through the real receipt: order
// 140 (frame 301 at 120,00) paid 50,00 in cash and 70,00 by credit card on
// 05/03/2025, and client 10's own title "77" issued that day.
#include "serviceorders/OrderReceipt.h"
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

    // Receives an order of `total` with `cash` and `credit` as typed.
    void receive(int pedido, double total, double cash, double credit) {
        OrderReceipt(*db).FecharRecebimento(request(pedido, total, cash, credit));
    }
};

} // namespace qv::test
