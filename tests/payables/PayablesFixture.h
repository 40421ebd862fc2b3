/*
 * Gives each payables test a known shop: it pins the time, logs a user in, opens a database
 * connection and refills the tables with a few fixed rows. The connection is also placed in the
 * global dm, which a test's windows share with the helpers here, so both see the same data. A
 * derived fixture must run this SetUp before it creates a window and destroy the window before
 * this TearDown, which puts the former dm back and resets clock and session.
 */
#pragma once
// The payables tests' shop: supplier 20 "FORNEC LTDA" (a company), accounts
// "3" BANCO and "CX" CAIXA, and the clock and the server's date pinned to
// 20/05/2024 09:30.
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "platform/locale/ShopClock.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace qv::test {

class PayablesFixture : public ::testing::Test {
protected:
    // The server's date is set in SetUp from a literal, so changing this day means changing that
    // literal as well.
    static inline const QDate kToday{2024, 5, 20};

    void SetUp() override {
        Clock::setFixed(QDateTime(kToday, QTime(9, 30, 0)));
        session().reset();
        session().logIn(QStringLiteral("ADMIN"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        previous_ = dm;
        dm = db.get();
        // SET timestamp fixes NOW() and CURDATE() for this connection alone; a second connection
        // would still see the real date.
        db->ZConnection1.run(
            QStringLiteral("SET timestamp = UNIX_TIMESTAMP('2024-05-20 09:30:00')"));
        for (const char* t :
             {"docpagar", "financeiro", "rastro", "fornecedores", "contascorrente", "planocontas"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("INSERT INTO contascorrente (conta, descricao, AgenciaCC) VALUES "
                           "('3', 'BANCO', '1234/5678-9'), ('CX', 'CAIXA', NULL)"));
        run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, cnpj, cpf) VALUES "
                           "(20, 'J', 'FORNEC LTDA', '12345678000199', NULL), "
                           "(21, 'F', 'JOSE PINTOR', NULL, '12345678901')"));
        run(QStringLiteral("INSERT INTO planocontas (codigo, descricao, chave) VALUES "
                           "('3', 'EMPRESA', '3 EMPRESA'), "
                           "('32101001', 'FORNECEDORES', '3.2.1.01.001 FORNECEDORES'), "
                           "('32101002', 'JUROS PAGOS', '3.2.1.01.002 JUROS PAGOS')"));
        // usuarios is not emptied above, so a test that lowers this right would otherwise pass the
        // lower value on to the next test.
        run(QStringLiteral("UPDATE usuarios SET contaspagar = '5' WHERE nome = 'ADMIN'"));
    }
    void TearDown() override {
        // dm is put back while db still exists; db goes only with the fixture object, so the
        // global never points to a destroyed module.
        dm = previous_;
        UseMachineClock();
        Clock::reset();
        session().reset();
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
    // A title; open unless paid. Returns its key.
    int title(int supplier, const QString& doc, const QDate& due, double valor,
              const QDate& paid = QDate(), double valorpago = 0, const QString& kind = "DP",
              const QDate& issued = QDate(2024, 1, 2)) {
        // Payment date, amount paid and account go together: without a valid paid date all three
        // are stored as NULL and valorpago is ignored; with one, the account is "3".
        run(QStringLiteral(
                "INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, "
                "valor, pgto, valorpago, conta) VALUES (?, 'N', ?, ?, ?, ?, ?, ?, ?, ?)"),
            {supplier, kind, doc, issued, due, valor,
             paid.isValid() ? QVariant(paid) : QVariant(QMetaType::fromType<QDate>()),
             paid.isValid() ? QVariant(valorpago) : QVariant(QMetaType::fromType<double>()),
             paid.isValid() ? QVariant(QStringLiteral("3"))
                            : QVariant(QMetaType::fromType<QString>())});
        // LAST_INSERT_ID() belongs to the connection, so it must be read through the same one,
        // before another insert.
        return scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
    }

    std::unique_ptr<Tdm> db;

private:
    Tdm* previous_ = nullptr;
};

} // namespace qv::test
