/*
 * Gives each test a new connection and a clean session, with helpers to run a statement, read one
 * value and list the audit rows. The connection is opened before the tables are emptied, because
 * run() works through it; a derived fixture therefore calls this SetUp before its own statements.
 * Tables not emptied here, such as the products, keep their rows from earlier tests.
 */
#pragma once
// Shared fixture of the registry tests: a data module on the program's
// scratch database, a logged-in user, and emptied party and audit tables.
#include "data/Session.h"
#include "data/Tdm.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace qv::test {

class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The session outlives the single test, so what an earlier one set, such as a trade name,
        // is dropped before the login.
        session().reset();
        session().logIn(QStringLiteral("MARIA"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        dm = db.get();
        for (const char* table : {"clientes", "fornecedores", "rastro", "docreceber", "docpagar"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }
    void TearDown() override {
        dm = nullptr;
        db.reset();
    }
    QSqlQuery run(const QString& sql, const QVariantList& values = {}) {
        return db->ZConnection1.run(sql, values);
    }
    QVariant scalar(const QString& sql, const QVariantList& values = {}) {
        return db->ZConnection1.scalar(sql, values);
    }
    // Every audit row as "rotina/operacao/historico/favorecido[/obs]", in order.
    QStringList auditRows() {
        QStringList out;
        QSqlQuery q =
            run(QStringLiteral("SELECT rotina, operacao, historico, favorecido, obs FROM rastro"));
        while (q.next()) {
            QString row = QStringList{q.value(0).toString(), q.value(1).toString(),
                                      q.value(2).toString(), q.value(3).toString()}
                              .join(QLatin1Char('/'));
            // A null obs adds no fifth part, while an empty one leaves a slash at the end.
            if (!q.value(4).isNull())
                row += QLatin1Char('/') + q.value(4).toString();
            out << row;
        }
        return out;
    }
    std::unique_ptr<Tdm> db;
};

} // namespace qv::test
