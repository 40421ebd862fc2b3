/*
 * Gives each test emptied treasury tables with a few known rows, then undoes the global state it
 * touched. SetUp pins the clock, resets the session, opens db and points the global dm at it
 * before it clears and seeds the tables. The query helpers and movement all go through db's one
 * connection, so they work only between SetUp and TearDown. A derived fixture calls this SetUp
 * before adding rows of its own: earlier there is no database, and the clearing would delete them.
 */
#pragma once
// A scratch shop for the treasury tests: two accounts (the bank "BB1" and
// the till "CX"), a posting and a group account of the chart, a seller with
// commission, a pinned clock and a logged-in operator.
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "platform/locale/ShopClock.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace qv::test {

class TreasuryFixture : public ::testing::Test {
public:
    static inline const QString kPlanKey = QStringLiteral("1.1.1.01.003 CARTAO CREDITO");
    static inline const QString kGroupKey = QStringLiteral("1.1.1.01 BANCOS");

    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 12)));
        session().reset();
        session().setUserName(QStringLiteral("ANA"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        dm = db.get();
        // Cleared at the start and not in TearDown, so rows left by an aborted run cannot reach
        // the next test. A table outside this list keeps what a test wrote to it.
        for (const char* table : {"financeiro", "rastro", "contascorrente", "contascorrente_saldo",
                                  "planocontas", "fornecedores", "docpagar", "documento_gerado"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        run(QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES "
                           "('BB1', 'BANCO DO BRASIL'), ('CX', 'CAIXA')"));
        run(QStringLiteral("INSERT INTO planocontas (codigo, descricao, chave) VALUES "
                           "('11101', 'BANCOS', ?), ('11101003', 'CARTAO CREDITO', ?)"),
            {kGroupKey, kPlanKey});
        run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, fantasia, comissao) "
                           "VALUES (7, 'V', 'JOAO DA SILVA', 'JOAO', 2.5), "
                           "(8, 'F', 'OTICA SUPRIMENTOS LTDA', 'SUPRIMENTOS', NULL)"));
    }
    void TearDown() override {
        // dm only borrows the object db owns, so it is cleared first and never points at a
        // destroyed module.
        dm = nullptr;
        db.reset();
        // Undoes a UseShopClock made by a test, which would otherwise carry over into the next
        // one.
        UseMachineClock();
        Clock::reset();
        session().reset();
    }
    QSqlQuery run(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.run(sql, v);
    }
    QVariant scalar(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.scalar(sql, v);
    }
    int count(const QString& table) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    QStringList rows(const QString& sql, const QVariantList& v = {}) {
        return qv::test::rowTexts(run(sql, v));
    }
    // A movement typed by hand into the table; returns its key.
    int movement(const char* conta, QDate data, const char* tipo, QVariant credito, QVariant debito,
                 const QString& historico = QStringLiteral("MOV"), const char* doc = "D1") {
        run(QStringLiteral("INSERT INTO financeiro (conta, data, historico, tipo, credito, "
                           "debito, doc) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {QString::fromLatin1(conta), data, historico, QString::fromLatin1(tipo), credito,
             debito, QString::fromLatin1(doc)});
        // The highest key is the new row's as long as keys grow and no other connection inserts in
        // between.
        return scalar(QStringLiteral("SELECT MAX(codigo) FROM financeiro")).toInt();
    }

    std::unique_ptr<Tdm> db;
};

} // namespace qv::test
