#include "nfe/model/TimeZone.h"
#include "platform/core/AppError.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace qv::nfe;

namespace {

// A moment in the machine's zone, as the program makes them.
QDateTime At(int y, int m, int d, int h = 12, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// A calendar date and clock time that exists in every zone: the first
// instant of a season start day, which the machine's zone may have skipped.
QDateTime Wall(int y, int m, int d, int h = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, 0), QTimeZone::utc());
}

class TimeZoneByState : public ::testing::Test {
protected:
    void SetUp() override {
        TTimeZoneConf conf;
        conf.SetModoDeteccao(tzPCN);
        GetTimeZoneConf().Assign(conf);
    }
    void TearDown() override { GetTimeZoneConf().Assign(TTimeZoneConf()); }
};

TEST_F(TimeZoneByState, OffsetsAroundTheSaoPauloSummerTime) {
    struct Case {
        const char* uf;
        QDateTime moment;
        const char* offset;
    } cases[] = {
        {"SP", At(2018, 1, 15), "-02:00"},
        {"SP", At(2020, 1, 15), "-03:00"},
        {"SP", At(2017, 10, 14), "-03:00"},   // day before the 2017 start
        {"SP", Wall(2017, 10, 15), "-02:00"}, // third Sunday of October
        {"SP", At(2018, 2, 18, 0), "-02:00"}, // last day counts at its first instant
        {"SP", At(2018, 2, 18, 1), "-03:00"},
        {"SP", At(2018, 11, 3), "-03:00"}, // 2018 starts on the first Sunday of November
        {"SP", Wall(2018, 11, 4), "-02:00"},
        {"SP", At(2019, 11, 10), "-03:00"}, // no season from 2019 on
        {"SP", At(2012, 2, 25), "-02:00"},  // Carnival on the third Sunday: one week later
        {"SP", At(2012, 2, 26, 1), "-03:00"},
        {"MT", At(2017, 11, 20), "-03:00"},
        {"AM", At(2017, 11, 20), "-04:00"},
        {"AC", At(2018, 1, 15), "-05:00"},
        {"BA", At(2018, 1, 15), "-03:00"},
        {"91", At(2018, 1, 15), "-02:00"}, // counts as DF
        {"sp", At(2018, 1, 15), "-03:00"}, // state letters are case-sensitive
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeZoneText(QString::fromLatin1(c.uf), c.moment), QString::fromLatin1(c.offset))
            << c.uf << " " << c.moment.toString(Qt::ISODate).toStdString();
}

// Every season start of the last years of the summer time, in states of
// both offsets. In America/Sao_Paulo local midnight of these days does not
// exist, which is where a boundary built as a local time goes wrong.
TEST_F(TimeZoneByState, SeasonStartsByState) {
    const QDate starts[] = {QDate(2012, 10, 21), QDate(2013, 10, 20), QDate(2014, 10, 19),
                            QDate(2015, 10, 18), QDate(2016, 10, 16), QDate(2017, 10, 15),
                            QDate(2018, 11, 4)};
    struct State {
        const char* uf;
        const char* standard;
        const char* summer;
    } states[] = {
        {"MT", "-04:00", "-03:00"}, {"RS", "-03:00", "-02:00"}, {"SP", "-03:00", "-02:00"}};
    for (const QDate& start : starts) {
        const QDate eve = start.addDays(-1);
        const struct {
            QDateTime moment;
            bool summer;
        } moments[] = {
            {QDateTime(eve, QTime(12, 0)), false},
            {QDateTime(eve, QTime(23, 59, 59)), false},
            {QDateTime(start, QTime(0, 0), QTimeZone::utc()), true},
            {QDateTime(start, QTime(1, 0)), true}, // first local instant in Sao Paulo
            {QDateTime(start, QTime(12, 0)), true},
        };
        for (const State& s : states) {
            for (const auto& m : moments) {
                EXPECT_EQ(TimeZoneText(QString::fromLatin1(s.uf), m.moment),
                          QString::fromLatin1(m.summer ? s.summer : s.standard))
                    << s.uf << " " << m.moment.toString(Qt::ISODate).toStdString();
            }
        }
    }
}

// ctest runs this program in America/Sao_Paulo and in UTC; a missing zone
// would let the Sao Paulo run pass in UTC unnoticed.
TEST(TimeZoneTest, RunsInTheZoneAsked) {
    const QByteArray zone = qgetenv("TZ");
    if (zone.isEmpty())
        GTEST_SKIP() << "TZ not set";
    ASSERT_TRUE(QTimeZone(zone).isValid()) << "no time-zone data for " << zone.constData();
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), zone);
    if (zone == "America/Sao_Paulo") { // the clocks went from 00:00 to 01:00
        EXPECT_FALSE(At(2017, 10, 15, 0, 30).isValid());
    }
}

TEST(TimeZoneTest, EasterDates) {
    EXPECT_EQ(EasterDate(2024), QDate(2024, 3, 31));
    EXPECT_EQ(EasterDate(2019), QDate(2019, 4, 21));
    EXPECT_EQ(EasterDate(2012), QDate(2012, 4, 8));
}

TEST(TimeZoneTest, ManualTextValidation) {
    TTimeZoneConf conf;
    conf.SetModoDeteccao(tzManual);
    EXPECT_FALSE(conf.TimeZoneStr().isEmpty()); // the machine's offset filled in
    conf.SetTimeZoneStr(QStringLiteral("-03:00"));
    EXPECT_EQ(conf.TimeZoneStr(), QStringLiteral("-03:00"));

    struct Case {
        const char* value;
        const char* message;
    } cases[] = {
        {"-0300", "Tamanho de TimeZone deve ser 6. Ex: -03:00"},
        {"03:000", "Primeiro caractere deve ser \"+,-\". Ex: -03:00"},
        {"-03-00", "Quarto caractere deve ser \":\". Ex: -03:00"},
        {"+15:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
        {"-12:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
        {"-03:60", "Minuto deve estar entre 0 a 59. Ex: -03:00"},
    };
    for (const Case& c : cases) {
        try {
            conf.SetTimeZoneStr(QString::fromLatin1(c.value));
            ADD_FAILURE() << "accepted " << c.value;
        } catch (const qv::AppError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
        EXPECT_EQ(conf.TimeZoneStr(), QStringLiteral("-03:00"));
    }

    GetTimeZoneConf().Assign(conf);
    EXPECT_EQ(TimeZoneText(QStringLiteral("AC"), At(2024, 1, 1)), QStringLiteral("-03:00"));
    GetTimeZoneConf().Assign(TTimeZoneConf());

    TTimeZoneConf system;
    system.SetTimeZoneStr(QStringLiteral("-03:00"));
    EXPECT_EQ(system.TimeZoneStr(), QString());
}

TEST(TimeZoneTest, SystemTextAndXmlText) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[+-]\\d\\d:\\d\\d$"))
                    .match(SystemTimeZoneText())
                    .hasMatch());
    EXPECT_EQ(DateTimeToXmlText(QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6))),
              QStringLiteral("2024-03-05T08:07:06"));
    // A moment never set is the zero date, not a text of minus signs.
    EXPECT_EQ(DateTimeToXmlText(QDateTime()), QStringLiteral("1899-12-30T00:00:00"));
}

} // namespace
