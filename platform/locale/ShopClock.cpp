#include "platform/locale/ShopClock.h"

namespace qv {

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

constexpr int kHour = 3600;

} // namespace

int StateOffsetSeconds(const QString& uf, const QDateTime& moment) {
    QString state = uf;
    if (state == QLatin1String("90") || state == QLatin1String("91") || state.isEmpty())
        state = QStringLiteral("DF");
    static const QString kMinus4 = QStringLiteral(".AM.RR.RO.MT.MS.");
    static const QString kMinus3 =
        QStringLiteral(".AP.PA.MA.PI.TO.GO.CE.RN.PB.PE.AL.SE.BA.MG.ES.RJ.SP.PR.SC.RS.DF.");
    if (InList(kMinus4, state))
        return IsSummerTime(state, moment) ? -3 * kHour : -4 * kHour;
    if (InList(kMinus3, state))
        return IsSummerTime(state, moment) ? -2 * kHour : -3 * kHour;
    if (state == QLatin1String("AC"))
        return -5 * kHour;
    return -3 * kHour;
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

QString OffsetText(int seconds) {
    const int minutes = seconds / 60;
    const int magnitude = qAbs(minutes);
    return QStringLiteral("%1%2:%3")
        .arg(minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

int OffsetSeconds(const QString& offsetText) {
    const int seconds = (offsetText.mid(1, 2).toInt() * 60 + offsetText.mid(4, 2).toInt()) * 60;
    return offsetText.startsWith(QLatin1Char('-')) ? -seconds : seconds;
}

int ShopZone::offsetAt(const QDateTime& moment) const {
    return fixedOffset ? *fixedOffset : StateOffsetSeconds(state, moment);
}

QDateTime ShopZone::at(const QDateTime& moment) const {
    if (!moment.isValid())
        return moment;
    return moment.toOffsetFromUtc(offsetAt(moment));
}

} // namespace qv
