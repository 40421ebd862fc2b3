// Every session of the program works on the program's clock: the server's
// CURDATE() and NOW() are the shop's day and time whatever the server
// machine's zone, on the first session and on every one opened again.
#include "platform/locale/Clock.h"
#include "platform/locale/ShopClock.h"
#include "tests/platform/db/ConnectionFixture.h"

#include <QTimeZone>

using namespace qv;

namespace {

class SessionZoneTest : public test::ConnectionFixture {
protected:
    void TearDown() override {
        UseMachineClock();
        Clock::reset();
    }
    QString zone() { return conn.scalar(QStringLiteral("SELECT @@session.time_zone")).toString(); }
};

// Tests that start no program keep the machine's clock, and their sessions
// its zone.
TEST_F(SessionZoneTest, WithoutTheShopsClockTheMachinesZone) {
    EXPECT_EQ(zone(), OffsetText(QDateTime::currentDateTime().offsetFromUtc()));
}

// At 22:30 in São Paulo a server kept on UTC is in the next day: once the
// program has set the shop's clock the session is on the shop's day and
// time, also when the session is closed by the program or by the server
// and opened again.
TEST_F(SessionZoneTest, TheShopsEveningOnEverySession) {
    const QDateTime evening(QDate(2026, 12, 14), QTime(22, 30), QTimeZone(-3 * 3600));
    Clock::setFixed(evening);
    UseShopClock(QStringLiteral("SP"));
    const auto dayAndTime = [&] {
        conn.run(QStringLiteral("SET timestamp = ?"), {evening.toSecsSinceEpoch()});
        return test::rowTexts(conn.run(
            QStringLiteral("SELECT @@session.time_zone, CURDATE(), DATE_FORMAT(NOW(), '%H:%i')")));
    };
    const QStringList shops{QStringLiteral("-03:00|2026-12-14|22:30")};
    EXPECT_EQ(dayAndTime(), shops) << "the session open before the shop's clock was set";

    conn.close();
    EXPECT_EQ(dayAndTime(), shops) << "opened again by the program";

    const QVariant id = conn.scalar(QStringLiteral("SELECT CONNECTION_ID()"));
    Connection other;
    other.setSettings(conn.settings());
    other.run(QStringLiteral("KILL CONNECTION ?"), {id});
    EXPECT_EQ(dayAndTime(), shops) << "opened again after the server ended it";
    EXPECT_NE(conn.scalar(QStringLiteral("SELECT CONNECTION_ID()")), id);
}

// The invoice settings may fix the shop's offset in place of its state's
// legal time: the sessions follow it, within what the server takes.
TEST_F(SessionZoneTest, TheSettingsFixedOffset) {
    Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(22, 30), QTimeZone(-3 * 3600)));
    UseShopClock(QStringLiteral("SP"));
    const struct {
        int hours;
        const char* zone;
    } cases[] = {{-2, "-02:00"}, {-11, "-11:00"}, {14, "+13:00"}, {-3, "-03:00"}};
    for (const auto& c : cases) {
        SetShopClockOffset(c.hours * 3600);
        EXPECT_EQ(zone(), QLatin1String(c.zone)) << c.hours;
    }
    SetShopClockOffset(std::nullopt);
    EXPECT_EQ(zone(), QStringLiteral("-03:00"));
}

} // namespace
