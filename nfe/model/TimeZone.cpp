#include "nfe/model/TimeZone.h"

#include "nfe/model/AccessKey.h"
#include "nfe/model/DateTimeValue.h"
#include "nfe/model/DocumentChecks.h"
#include "nfe/model/TextRoutines.h"
#include "platform/locale/Clock.h"

namespace qv::nfe {

namespace {

bool InList(const QString& list, const QString& uf) {
    return !uf.isEmpty() && !uf.contains(QLatin1Char('.')) &&
           list.contains(QLatin1Char('.') + uf + QLatin1Char('.'));
}

QDate FirstSunday(int year, int month) {
    for (int day = 1; day <= 7; ++day) {
        const QDate d(year, month, day);
        if (d.dayOfWeek() == Qt::Sunday)
            return d;
    }
    return QDate();
}

// Start of the summer-time season that begins in the year; null when none.
QDate SeasonStart(int year) {
    if (year < 2018)
        return FirstSunday(year, 10).addDays(14);
    if (year == 2018)
        return FirstSunday(year, 11);
    return QDate();
}

// End of the season that ends in the year; null when none.
QDate SeasonEnd(int year) {
    if (year >= 2020)
        return QDate();
    const QDate third = FirstSunday(year, 2).addDays(14);
    const QDate carnival = EasterDate(year).addDays(-49);
    return third == carnival ? third.addDays(7) : third;
}

} // namespace

QString TimeZoneText(const QString& uf, const QDateTime& moment) {
    const TTimeZoneConf& conf = GetTimeZoneConf();
    if (conf.ModoDeteccao() == tzSistema)
        return SystemTimeZoneText();
    if (conf.ModoDeteccao() == tzManual)
        return conf.TimeZoneStr();
    return StateTimeZoneText(uf, moment);
}

QString StateTimeZoneText(const QString& uf, const QDateTime& moment) {
    QString state = uf;
    if (state == QLatin1String("90") || state == QLatin1String("91") || state.isEmpty())
        state = QStringLiteral("DF");
    static const QString kMinus4 = QStringLiteral(".AM.RR.RO.MT.MS.");
    static const QString kMinus3 =
        QStringLiteral(".AP.PA.MA.PI.TO.GO.CE.RN.PB.PE.AL.SE.BA.MG.ES.RJ.SP.PR.SC.RS.DF.");
    if (InList(kMinus4, state))
        return IsSummerTime(state, moment) ? QStringLiteral("-03:00") : QStringLiteral("-04:00");
    if (InList(kMinus3, state))
        return IsSummerTime(state, moment) ? QStringLiteral("-02:00") : QStringLiteral("-03:00");
    if (state == QLatin1String("AC"))
        return QStringLiteral("-05:00");
    return QStringLiteral("-03:00");
}

QString OffsetText(int seconds) {
    const int minutes = seconds / 60;
    const int magnitude = qAbs(minutes);
    return QString(minutes < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           FillLeft(QString::number(magnitude / 60), 2) + QLatin1Char(':') +
           FillLeft(QString::number(magnitude % 60), 2);
}

int OffsetSeconds(const QString& offsetText) {
    const int seconds = (offsetText.mid(1, 2).toInt() * 60 + offsetText.mid(4, 2).toInt()) * 60;
    return offsetText.startsWith(QLatin1Char('-')) ? -seconds : seconds;
}

QDateTime InShopZone(const QString& uf, const QDateTime& moment) {
    if (!moment.isValid())
        return moment;
    const TTimeZoneConf& conf = GetTimeZoneConf();
    return moment.toOffsetFromUtc(OffsetSeconds(
        conf.ModoDeteccao() == tzManual ? conf.TimeZoneStr() : StateTimeZoneText(uf, moment)));
}

QDate ShopToday(const QString& uf) {
    return InShopZone(uf.trimmed(), Clock::now()).date();
}

QDateTime ShopNowOfKey(const QString& accessKey) {
    return InShopZone(UFCodeToUF(AccessKeyUFCode(accessKey)), Clock::now());
}

QString ZonedDateTimeText(const QDateTime& moment, const QString& uf) {
    const QString offset = moment.isValid() && moment.timeSpec() != Qt::LocalTime
                               ? OffsetText(moment.offsetFromUtc())
                               : TimeZoneText(uf, moment);
    return DateTimeToXmlText(moment) + offset;
}

bool IsSummerTime(const QString& uf, const QDateTime& moment) {
    static const QString kSummerStates = QStringLiteral(".MT.MS.GO.MG.ES.RJ.SP.PR.SC.RS.DF.");
    if (!InList(kSummerStates, uf) || !moment.isValid())
        return false;
    const int year = moment.date().year();
    const bool beforeOctober = moment.date().month() < 10;
    const QDate start = SeasonStart(beforeOctober ? year - 1 : year);
    const QDate end = SeasonEnd(beforeOctober ? year : year + 1);
    if (start.isNull() || end.isNull())
        return false;
    // Both limits at 00:00: the last day counts only at its first instant.
    // The limits are compared as calendar date and clock time, never built
    // as local date-times: on a start day 00:00 did not exist in the zones
    // that kept the summer time (the clocks jumped from 00:00 to 01:00), and a
    // local date-time there is invalid and compares below every moment.
    const QDate day = moment.date();
    return start <= day && (day < end || (day == end && moment.time() == QTime(0, 0)));
}

QDate EasterDate(int year) {
    const int a = (19 * (year % 19) + 24) % 30;
    const int b = (2 * (year % 4) + 4 * (year % 7) + 6 * a + 5) % 7;
    if (a + b > 9)
        return QDate(year, 4, a + b - 9);
    return QDate(year, 3, a + b + 22);
}

QString DateTimeToXmlText(const QDateTime& moment) {
    // A moment never set is the zero date at midnight, as the other date
    // fields write it, rather than a text no reader accepts.
    const QDateTime value = moment.isValid() ? moment : QDateTime(ZeroDate(), QTime(0, 0));
    const QDate d = value.date();
    const QTime t = value.time();
    const auto two = [](int n) { return FillLeft(QString::number(n), 2); };
    return FillLeft(QString::number(d.year()), 4) + QLatin1Char('-') + two(d.month()) +
           QLatin1Char('-') + two(d.day()) + QLatin1Char('T') + two(t.hour()) + QLatin1Char(':') +
           two(t.minute()) + QLatin1Char(':') + two(t.second());
}

} // namespace qv::nfe
