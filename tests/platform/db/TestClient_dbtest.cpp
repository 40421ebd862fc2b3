// The tests' own client of the server, which makes and loads their
// databases: a file that runs past the client's time limit ends with an
// error saying that a time limit ran out, which one and after how long, and
// a failing statement with the client's status and what it said.
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestDatabase;

namespace {

// The error a SQL text ends with when loaded into the tests' database.
QString loadError(const QString& sql, std::chrono::seconds limit) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("load.sql"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("no file");
    f.write(sql.toUtf8());
    f.close();
    try {
        TestDatabase::shared().load(file, limit);
    } catch (const DatabaseError& e) {
        return e.message();
    }
    return QStringLiteral("no error");
}

TEST(TestClient, ALimitThatRunsOutSaysSoAndAFailureSaysWhy) {
    const QString name = TestDatabase::shared().name();
    // The file waits on a lock this test holds until the client is ended, so
    // its limit runs out however slow the machine is.
    const QString lock = QStringLiteral("limite_%1").arg(name);
    Connection holder;
    holder.setSettings(TestDatabase::shared().settings());
    ASSERT_EQ(holder.scalar(QStringLiteral("SELECT GET_LOCK(?, 0)"), {lock}).toInt(), 1);
    const QString waits = QStringLiteral("SELECT GET_LOCK('%1', 3600);\n").arg(lock);
    const QString timedOut = loadError(waits, std::chrono::seconds(1));
    holder.scalar(QStringLiteral("SELECT RELEASE_LOCK(?)"), {lock});
    EXPECT_EQ(timedOut,
              QStringLiteral("mariadb %1: o limite de tempo do cliente dos testes (1 s, "
                             "tests/support/TestDatabase.cpp) acabou antes que ele terminasse; o "
                             "cliente foi encerrado")
                  .arg(name));
    const QString failed =
        loadError(QStringLiteral("SELECT * FROM tabela_que_nao_existe;\n"), test::kClientLimit);
    EXPECT_TRUE(failed.startsWith(QStringLiteral("mariadb %1 terminou com erro 1: ").arg(name)))
        << failed.toStdString();
    EXPECT_TRUE(failed.contains(QStringLiteral("tabela_que_nao_existe"))) << failed.toStdString();
    // And the client's limit was the only thing that ended: the database
    // takes the next file.
    EXPECT_EQ(loadError(QStringLiteral("SELECT 1;\n"), test::kClientLimit),
              QStringLiteral("no error"));
}

} // namespace
