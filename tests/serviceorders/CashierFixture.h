#pragma once
// The cashier's shop on top of the order tests' one: "MARIA" (user 3, no
// full financial access) at the cashier, a maximum discount of 4 %, the
// frame 301 (150,00, group "ARM", 5 in stock) whose group gives the case 401
// (cost 3, 5 in stock) as a bonus, and the card operators 9017 (3 %, 30
// days) and 9018 (2 %, 0 days).
#include "platform/locale/NumberFormat.h"
#include "serviceorders/OrderReceipt.h"
#include "tests/serviceorders/OrderFixture.h"

#include <QSqlRecord>
#include <algorithm>
#include <utility>
#include <vector>

namespace qv::test {

class CashierFixture : public OrderFixture {
protected:
    void SetUp() override {
        OrderFixture::SetUp();
        for (const char* t :
             {"movestoque", "docreceber", "historicoclie", "pedidospg", "produtos_composto"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        session().logIn(QStringLiteral("MARIA"));
        run(QStringLiteral("UPDATE parametros SET DescMax = 4, fantasia = 'OTICA QUORVIN'"));
        run(QStringLiteral("INSERT INTO usuarios (codigo, nome, senha, financeiro) VALUES "
                           "(3, 'MARIA', 'X', '1')"));
        run(QStringLiteral(
            "INSERT INTO produtos (codigo, nome, ativo, servico, venda, custo, undint, grupo, "
            "estoque) VALUES (301, 'ARMACAO ACETATO', 'S', 'N', 150, 60, 'PC', 'ARM', 5), "
            "(401, 'ESTOJO', 'S', 'N', 0, 3, 'UN', 'EST', 5)"));
        run(QStringLiteral("INSERT INTO produtos_composto (produto, grupo, qtd) VALUES "
                           "(401, 'ARM', 1)"));
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome, perc, dias) VALUES "
                           "(9017, 'J', 'CARTAO CREDITO', 3, 30), "
                           "(9018, 'J', 'CARTAO DEBITO', 2, 0)"));
    }

    // An order of client 10 waiting at the cashier, sold by supplier 5,
    // with (product, unit price) items of one piece each; its total is
    // `total`, or the items' sum when none is given.
    void addOrder(int pedido, const std::vector<std::pair<int, double>>& items, double total = -1,
                  int cliente = 10) {
        double sum = 0;
        for (const auto& [produto, unit] : items) {
            run(QStringLiteral("INSERT INTO movpedido (venda, produto, und, qtd, unit, total) "
                               "VALUES (?, ?, 'UN', 1, ?, ?)"),
                {pedido, produto, unit, unit});
            sum += unit;
        }
        if (total < 0)
            total = sum;
        run(QStringLiteral("INSERT INTO pedidos (pedido, tipo, cliente, vendedor, subtotal, "
                           "total, os_i, `data`, hora) VALUES (?, 'S', ?, 5, ?, ?, 2, "
                           "'2025-03-05', '09:00:00')"),
            {pedido, cliente, total, total});
    }

    // The cashier window after the operator typed `cash` and `credit` on an
    // order of `total`.
    OrderReceipt::Request request(int pedido, double total, double cash, double credit) {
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
        return r;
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
