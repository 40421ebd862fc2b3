/*
 * Puts the shared test database into one known state before each order test and gives the tests
 * short ways to read it back. SetUp fixes the clock and the login, opens the data module on the
 * shared database, then empties and refills the tables, so the tests can compare exact numbers,
 * dates and texts. The helpers all run on the data module's one connection, so they also see what
 * that connection has written in a transaction still open. A derived fixture that overrides SetUp
 * has to call this one first.
 */
#pragma once
// The shop the order tests run in: counter 123, "ANA" (supplier 5) logged
// in, client 10, services 201 and 202, frame 101 and lens 103, and the users
// "ADMIN" and "CARLOS" (7).
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace qv::test {

class OrderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(10, 0, 0)));
        session().reset();
        session().logIn(QStringLiteral("ANA"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        // The global dm points at the same object as db, so code that reads the global and tests
        // that use db work on one connection.
        dm = db.get();
        for (const char* t : {"pedidos", "movpedido", "pedidosot", "rastro", "fornecedores",
                              "produtos", "clientes"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("DELETE FROM usuarios WHERE nome <> 'ADMIN'"));
        // The counter holds the last number drawn: the first order of a test becomes 124 and its
        // deposit 125.
        run(QStringLiteral("UPDATE parametros SET pedido = 123, endereco = 'RUA A, 10', "
                           "cnpj = '12345678000199'"));
        run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido) VALUES "
                           "(5, 'F', 'ANA PAULA', 'ANA')"));
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome, fone1, cpf) VALUES "
                           "(10, 'F', 'JOAO DA SILVA', '11987654321', '12345678909'), "
                           "(11, 'F', 'MARIA', NULL, NULL)"));
        run(QStringLiteral(
            "INSERT INTO produtos (codigo, nome, ativo, servico, venda, vlroticas, undint, tempo, "
            "codbarra) VALUES "
            "(201, 'AJUSTE DE ARMACAO', 'S', 'S', 50, 40, 'UN', '0130', NULL), "
            "(202, 'TROCA DE PLAQUETA', 'S', 'S', 20, 15, 'UN', '0045', NULL), "
            "(101, 'ARMACAO AVIADOR', 'S', 'N', 10, NULL, 'PC', NULL, '7891000000017'), "
            "(103, 'LENTE CR39', 'S', 'N', 30, NULL, 'PR', NULL, NULL), "
            "(104, 'LENTE INATIVA', 'N', 'N', 30, NULL, 'PR', NULL, NULL)"));
        run(QStringLiteral("INSERT INTO usuarios (codigo, nome, senha) VALUES (7, 'CARLOS', 'X')"));
    }
    void TearDown() override {
        // db lives until the fixture is destroyed, after this method, so the global is cleared
        // first and does not dangle.
        dm = nullptr;
        Clock::reset();
    }
    QSqlQuery run(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.run(sql, v);
    }
    QVariant scalar(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.scalar(sql, v);
    }
    int counter() { return scalar(QStringLiteral("SELECT pedido FROM parametros")).toInt(); }
    // A NULL os_i converts to 0, the same value as a new order.
    int state(int pedido) {
        return scalar(QStringLiteral("SELECT os_i FROM pedidos WHERE pedido = ?"), {pedido})
            .toInt();
    }
    // The audit row whose text is `historico`: value, client and note.
    struct Audit {
        bool found = false;
        QString rotina, operacao, hora, operador, obs;
        QVariant favorecido;
        double valor = 0;
    };
    // Matches the whole text exactly. With no such row, found stays false and valor 0, so check
    // found before trusting a zero.
    Audit audit(const QString& historico) {
        QSqlQuery q = run(QStringLiteral("SELECT rotina, operacao, hora, operador, obs, "
                                         "favorecido, valor FROM rastro WHERE historico = ?"),
                          {historico});
        Audit a;
        if (!q.next())
            return a;
        // Filled by position: the selected columns must keep the order in which Audit declares its
        // fields.
        a = {true,
             q.value(0).toString(),
             q.value(1).toString(),
             q.value(2).toString(),
             q.value(3).toString(),
             q.value(4).toString(),
             q.value(5),
             q.value(6).toDouble()};
        return a;
    }
    std::unique_ptr<Tdm> db;
};

} // namespace qv::test
