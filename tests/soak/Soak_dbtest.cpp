// Four terminals, a hundred commands each, from a fixed seed, on one shop:
// afterwards stock, titles, numbers and the cash book reconcile from the
// tables alone.
#include "tests/soak/SoakMix.h"
#include "tests/support/TestDatabase.h"

#include <cstdio>
#include <gtest/gtest.h>

using namespace qv;

TEST(Soak, FourTerminalsKeepTheBooks) {
    soak::YesToAll yes;
    dialogs::install(&yes);
    session().reset();
    session().setUserName(QStringLiteral("ADMIN"));
    test::TestDatabase database;
    Connection c;
    c.setSettings(database.settings());
    constexpr int kTerminals = 4;
    soak::seedShop(c, kTerminals);

    const std::vector<soak::Tally> tallies =
        soak::runTerminals(database.settings(), kTerminals, 100, 20250305u);

    int done = 0, ended = 0;
    for (const soak::Tally& t : tallies) {
        done += t.done;
        ended += static_cast<int>(t.errors.size());
        // A command the server ended twice is the only failure allowed: it
        // wrote nothing and said so.
        for (const QString& e : t.errors)
            EXPECT_TRUE(e.endsWith(QStringLiteral("Operação não concluída, tente novamente")))
                << e.toStdString();
    }
    EXPECT_GT(done, kTerminals * 50) << "most commands should have done their work";
    std::printf("%d commands done, %d ended twice by the server\n", done, ended);
    const QStringList problems = soak::reconcile(c, tallies);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    dialogs::install(nullptr);
}
