// The numbers documents get from the moment they are made, against the
// private server: the next free second past every number given or written,
// and counters drawing the same second at once.
#include "books/GeneratedNumbers.h"
#include "platform/core/AppError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/ServerState.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace qv;
using qv::test::TestDatabase;

namespace {

class GeneratedNumbersTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn.setSettings(TestDatabase::shared().settings());
        clear();
    }
    void clear() {
        for (const char* t :
             {"documento_gerado", "movestoque", "vendadevolucao", "docreceber", "financeiro"})
            conn.run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
    QStringList given() {
        return test::rowTexts(
            conn.run(QStringLiteral("SELECT numero FROM documento_gerado ORDER BY numero")));
    }
    // A counter's draw on a session of its own, in a transaction it commits.
    static QString drawAtACounter(const QString& from, std::atomic<qlonglong>& session) {
        Connection own;
        own.setSettings(TestDatabase::shared().settings());
        session = own.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        return RunTransaction(own, [&] { return GeneratedNumbers::draw(own, from); });
    }

    Connection conn;
};

// A number is taken when it was given, or when rows an earlier version wrote
// carry it: the draw takes the next free second, over the end of a day and
// of a year too.
TEST_F(GeneratedNumbersTest, TheNextFreeSecondPastEveryNumberTaken) {
    const struct {
        const char* holder;
        const char* insert; // with the number bound once
    } holders[] = {
        {"given", "INSERT INTO documento_gerado (numero) VALUES (?)"},
        {"stock document", "INSERT INTO movestoque (documento, produto, TipoMov, qtd) "
                           "VALUES (?, 1, 'EA', 1)"},
        {"return", "INSERT INTO vendadevolucao (documento, vendaI) VALUES (?, '021-000002')"},
        {"receivable", "INSERT INTO docreceber (cliente, tipo, doc, valor) VALUES (1, 'BB', ?, 1)"},
        {"cash book",
         "INSERT INTO financeiro (conta, tipo, doc, credito) VALUES ('CX', 'C', ?, 1)"},
    };
    for (const auto& h : holders) {
        SCOPED_TRACE(h.holder);
        clear();
        conn.run(QString::fromUtf8(h.insert), {QStringLiteral("151226 134531")});
        EXPECT_EQ(GeneratedNumbers::draw(conn, QDateTime(QDate(2026, 12, 15), QTime(13, 45, 31))),
                  QStringLiteral("151226 134532"));
        conn.run(QString::fromUtf8(h.insert), {QStringLiteral("311226 235959")});
        EXPECT_EQ(GeneratedNumbers::draw(conn, QStringLiteral("311226 235959")),
                  QStringLiteral("010127 000000"));
    }
    // Several taken in a row are all passed; a free number is itself.
    EXPECT_EQ(GeneratedNumbers::draw(conn, QStringLiteral("311226 235959")),
              QStringLiteral("010127 000001"));
    EXPECT_EQ(GeneratedNumbers::draw(conn, QStringLiteral("020127 080000")),
              QStringLiteral("020127 080000"));
    EXPECT_THROW(GeneratedNumbers::draw(conn, QStringLiteral("NF 55")), AppError);
}

// Two counters drawing the second a third one holds uncommitted both wait
// for it; once it commits, each takes a number of its own.
TEST_F(GeneratedNumbersTest, TwoCountersAtOnceNeverGetTheSameNumber) {
    const QString held = QStringLiteral("151226 134531");
    TransactionGuard holder(conn);
    EXPECT_EQ(GeneratedNumbers::draw(conn, held), held);
    QString drawn[2];
    EXPECT_TRUE(test::runTwoWaiting(
        conn, test::WaitOn::RowLock,
        [&](int i, std::atomic<qlonglong>& session) { drawn[i] = drawAtACounter(held, session); },
        [&] { holder.commit(); }))
        << "both counters should wait for the number held";
    std::sort(std::begin(drawn), std::end(drawn));
    EXPECT_EQ(QStringList(std::begin(drawn), std::end(drawn)),
              (QStringList{QStringLiteral("151226 134532"), QStringLiteral("151226 134533")}));
    EXPECT_EQ(given().size(), 3);
}

// A counter that waited for a number whose document was then abandoned
// (its transaction rolled back) takes that number.
TEST_F(GeneratedNumbersTest, ANumberRolledBackIsGivenToTheCounterWaitingForIt) {
    const QString held = QStringLiteral("151226 134531");
    std::optional<TransactionGuard> holder(std::in_place, conn);
    GeneratedNumbers::draw(conn, held);
    std::atomic<qlonglong> session{0};
    std::atomic<bool> finished{false};
    QString drawn;
    std::thread counter([&] {
        drawn = drawAtACounter(held, session);
        finished = true;
    });
    EXPECT_TRUE(test::waitForLockWaits(conn, {&session}, &finished));
    holder.reset();
    counter.join();
    EXPECT_EQ(drawn, held);
    EXPECT_EQ(given(), QStringList{held});
}

} // namespace
