// A server that stops answering in the middle of a statement (stopped, or
// the link to it frozen) ends the statement at the session's bound, with a
// message that names the server, and leaves nothing half-written.
#include "platform/db/Connection.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/DelayRelay.h"
#include "tests/support/ServerState.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace std::chrono_literals;
using qv::test::DelayRelay;
using qv::test::TestDatabase;

namespace {

class SessionTimeout : public ::testing::Test {
protected:
    void SetUp() override {
        direct.setSettings(TestDatabase::shared().settings());
        direct.run(QStringLiteral("DELETE FROM clientes"));
        ConnectionSettings settings = relay.through(TestDatabase::shared().settings());
        settings.timeoutSeconds = 2;
        throughRelay.setSettings(settings);
    }
    int clients() { return direct.scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(); }
    void insert(const QString& name) {
        throughRelay.run(QStringLiteral("INSERT INTO clientes (tipo, nome) VALUES ('F', ?)"),
                         {name});
    }
    // The step's error, which must come by the session's bound (or the
    // connect bound, when given): a step still waiting well after it is let
    // go (the relay passes the server's answers again) and fails the test.
    std::string message(const std::function<void()>& step, std::chrono::seconds bound = 2s) {
        qv::test::Watchdog watchdog(bound + 8s, [this] { relay.resume(); });
        std::string text = "no error";
        try {
            step();
        } catch (const DatabaseError& e) {
            text = e.message().toStdString();
        }
        EXPECT_TRUE(watchdog.finish()) << "still waiting " << (bound + 8s).count()
                                       << " s after a bound of " << bound.count() << " s";
        return text;
    }
    // The server's side of the session is gone (the relay passed on its
    // end), and with it whatever it had not committed.
    bool sessionEnded(qlonglong id) {
        return qv::test::waitForCount(
            direct,
            QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ?"),
            {id}, 0);
    }
    std::string lost(const QString& what) const {
        return QStringLiteral("O servidor de banco de dados 127.0.0.1:%1 não respondeu em 2 "
                              "segundos ou a conexão com ele caiu.%2 Verifique se o servidor está "
                              "ligado e se a rede funciona, e tente de novo.")
            .arg(relay.port())
            .arg(what)
            .toStdString();
    }

    DelayRelay relay{TestDatabase::shared().settings().host, TestDatabase::shared().settings().port,
                     std::chrono::microseconds(0)};
    Connection direct;
    Connection throughRelay;
};

TEST_F(SessionTimeout, ATransactionCutOffMidStatementWritesNothing) {
    const qlonglong id = throughRelay.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    {
        TransactionGuard guard(throughRelay);
        insert(QStringLiteral("ANA"));
        // The next statement reaches the server and runs; its answer never
        // comes back.
        relay.stop(DelayRelay::Stop::Answers);
        const QString nothing = QStringLiteral(" Nada da operação em andamento foi gravado.");
        EXPECT_EQ(message([&] { insert(QStringLiteral("BIA")); }), lost(nothing));
        // Nothing more of the command goes on a new session on its own.
        relay.resume();
        EXPECT_EQ(message([&] { insert(QStringLiteral("CAIO")); }), lost(nothing));
        EXPECT_EQ(message([&] { guard.commit(); }), lost(nothing));
    }
    ASSERT_TRUE(sessionEnded(id));
    EXPECT_EQ(clients(), 0);
    // The next command opens a new session.
    insert(QStringLiteral("DORA"));
    EXPECT_EQ(clients(), 1);
}

// The commit reaches the server and is carried out; its answer never comes
// back. The client cannot tell which, so it says so rather than "nothing was
// written".
TEST_F(SessionTimeout, ACommitWithoutAnswerMayHaveBeenDone) {
    const qlonglong id = throughRelay.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    {
        TransactionGuard guard(throughRelay);
        insert(QStringLiteral("ANA"));
        relay.stop(DelayRelay::Stop::Answers);
        EXPECT_EQ(message([&] { guard.commit(); }),
                  lost(QStringLiteral(" Não se sabe se a operação foi gravada: confira antes de "
                                      "repeti-la.")));
    }
    relay.resume();
    // The session is let go; here the server had committed before it ended.
    ASSERT_TRUE(sessionEnded(id));
    EXPECT_EQ(clients(), 1);
    // The next command opens a new session, out of any transaction.
    insert(QStringLiteral("BIA"));
    EXPECT_EQ(clients(), 2);
}

TEST_F(SessionTimeout, AWriteAloneCutOffMayHaveBeenDone) {
    insert(QStringLiteral("ANA")); // prepared: the next one is only executed
    relay.stop(DelayRelay::Stop::Answers);
    EXPECT_EQ(message([&] { insert(QStringLiteral("BIA")); }),
              lost(QStringLiteral(" A última gravação pode ter sido feita ou não: confira antes de "
                                  "repeti-la.")));
    // A server that does not even greet is out of reach.
    relay.stop(DelayRelay::Stop::Everything);
    EXPECT_EQ(
        message([&] { throughRelay.open(); }),
        QStringLiteral("Não foi possível conectar ao servidor de banco de dados 127.0.0.1:%1. "
                       "Verifique se o servidor está ligado, se a rede funciona e se o firewall "
                       "do servidor deixa este computador usar a porta %1, e tente de novo.")
            .arg(relay.port())
            .toStdString());
}

// A server that takes the connection and never greets is given up at the
// connect bound (5 s), not at the session's read bound (60 s).
TEST_F(SessionTimeout, AServerThatNeverGreetsIsGivenUpAtTheConnectBound) {
    Connection fresh;
    fresh.setSettings(relay.through(TestDatabase::shared().settings()));
    ASSERT_EQ(fresh.settings().timeoutSeconds, 60);
    relay.stop(DelayRelay::Stop::Everything);
    EXPECT_EQ(
        message([&] { fresh.open(); }, 5s),
        QStringLiteral("Não foi possível conectar ao servidor de banco de dados 127.0.0.1:%1. "
                       "Verifique se o servidor está ligado, se a rede funciona e se o firewall "
                       "do servidor deixa este computador usar a porta %1, e tente de novo.")
            .arg(relay.port())
            .toStdString());
}

// A read that got no answer within the bound is not sent again: the server
// that let it wait is not asked twice, and the clerk waits one bound, not two.
TEST_F(SessionTimeout, AReadCutOffIsNotSentAgain) {
    EXPECT_EQ(throughRelay.scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(), 0);
    relay.stop(DelayRelay::Stop::Answers);
    EXPECT_EQ(
        message([&] { throughRelay.scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")); }),
        lost(QString()));
}

} // namespace
