/*
 * Puts a database and the process-wide state into a known condition before each test and puts the
 * shared state back afterwards. SetUp fixes the clock and the session first, then opens a Tdm,
 * publishes it through the global dm, pins the connection's time, empties six tables and inserts
 * the base rows. The helpers run their SQL on that same connection, so they share its pinned time.
 * Tests derive from the class and add their own titles with title().
 */
#pragma once
// The receivables tests' company: interest 3 % a month, fine 2 %, bank
// account "237", client 10 "JOAO DA SILVA", and the clock and the server's
// date pinned to 20/05/2024 09:30.
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "platform/locale/ShopClock.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace qv::test {

class ReceivablesFixture : public ::testing::Test {
protected:
    static inline const QDate kToday{2024, 5, 20};

    void SetUp() override {
        Clock::setFixed(QDateTime(kToday, QTime(9, 30, 0)));
        session().reset();
        session().logIn(QStringLiteral("ADMIN"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        // dm does not own what it points to; db does. The old pointer is kept so that TearDown can
        // put it back before db is destroyed.
        previous_ = dm;
        dm = db.get();
        pinServerDate(*db);
        for (const char* t :
             {"docreceber", "financeiro", "rastro", "clientes", "contascorrente", "planocontas"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("UPDATE parametros SET juros1 = 3, multa1 = 2, contabanco = '237'"));
        run(QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES "
                           "('237', 'BRADESCO'), ('CX', 'CAIXA')"));
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome, planoconta) VALUES "
                           "(10, 'F', 'JOAO DA SILVA', '31101001'), "
                           "(11, 'F', 'MARIA SOUZA', NULL)"));
        run(QStringLiteral("INSERT INTO planocontas (codigo, descricao, chave) VALUES "
                           "('311', 'RECEITAS', '3.1.1 RECEITAS'), "
                           "('31101001', 'VENDAS', '3.1.1.01.001 VENDAS'), "
                           "('31101002', 'JUROS RECEBIDOS', '3.1.1.01.002 JUROS RECEBIDOS')"));
        // An UPDATE creates no row, so ADMIN must already exist in usuarios, just as parametros
        // must already hold its row.
        run(QStringLiteral("UPDATE usuarios SET contasreceber = '5' WHERE nome = 'ADMIN'"));
    }
    void TearDown() override {
        dm = previous_;
        UseMachineClock();
        Clock::reset();
        session().reset();
    }

    static void pinServerDate(Tdm& d) {
        // SET timestamp changes NOW() for this connection alone; another connection would still
        // see the real time.
        d.ZConnection1.run(QStringLiteral("SET timestamp = UNIX_TIMESTAMP('2024-05-20 09:30:00')"));
    }
    QSqlQuery run(const QString& sql, const QVariantList& values = {}) {
        return db->ZConnection1.run(sql, values);
    }
    QVariant scalar(const QString& sql, const QVariantList& values = {}) {
        return db->ZConnection1.scalar(sql, values);
    }
    int count(const QString& sql, const QVariantList& values = {}) {
        return scalar(sql, values).toInt();
    }
    // An open title; returns its key.
    int title(int client, const QString& doc, const QString& kind, const QDate& due, double net,
              const QDate& issued = QDate(2024, 1, 2)) {
        // net fills valor, liquido and valoratraso alike, so a new title starts without charges.
        run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                           "liquido, valoratraso) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {client, kind, doc, issued, due, net, net, net});
        // LAST_INSERT_ID() belongs to the connection, so it has to follow the INSERT on the same
        // one.
        return scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
    }

    std::unique_ptr<Tdm> db;

private:
    Tdm* previous_ = nullptr;
};

} // namespace qv::test
