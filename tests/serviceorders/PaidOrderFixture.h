#pragma once
// The cashier's shop with orders received through the real receipt: order
// 140 (frame 301 at 120,00) paid 50,00 in cash and 70,00 by credit card on
// 05/03/2025, and client 10's own title "77" issued that day.
#include "platform/locale/NumberFormat.h"
#include "serviceorders/OrderReceipt.h"
#include "tests/serviceorders/CashierFixture.h"

#include <QSqlRecord>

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
        OrderReceipt::Request r;
        r.pedido = pedido;
        r.nome = QStringLiteral("JOAO DA SILVA");
        r.total = total;
        const auto text = [](double v) { return FormatFloat(QStringLiteral("#,##0.00"), v); };
        r.subtotalText = r.totalText = text(total);
        r.descontoText = QStringLiteral("0,00");
        r.dinheiroText = text(cash);
        r.creditoText = text(credit);
        r.depositoText = r.debitoText = r.chequeText = r.faturadoText = QStringLiteral("0,00");
        r.pagoText = text(cash + credit);
        r.trocoText = text(std::max(0.0, cash + credit - total));
        if (cash > 0)
            r.split.push_back({QStringLiteral("AV"), cash, 0, 1});
        if (credit > 0)
            r.split.push_back({QStringLiteral("CC"), credit, 9017, 1});
        r.operador = QStringLiteral("MARIA");
        OrderReceipt(*db).FecharRecebimento(r);
    }

    // The rows of a statement, columns joined by ' ', rows by '|'.
    QString rows(const QString& sql, const QVariantList& v = {}) {
        QStringList out;
        QSqlQuery q = run(sql, v);
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << q.value(i).toString();
            out << cols.join(QLatin1Char(' '));
        }
        return out.join(QLatin1Char('|'));
    }
    double stock(int produto) {
        return scalar(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = ?"), {produto})
            .toDouble();
    }
};

} // namespace qv::test
