/*
 * Finds the offset or the shop's clock for a moment and writes it as XML date-time text. Two paths
 * read the process-wide settings: TimeZoneText chooses among the machine's, the manual and the
 * state's offset, while InShopZone knows only the manual offset and the state's legal time.
 * ShopNow and ShopNowOfKey go through InShopZone, and ZonedDateTimeText joins DateTimeToXmlText
 * with an offset.
 */
#include "nfe/model/TimeZone.h"

#include "nfe/model/AccessKey.h"
#include "nfe/model/DateTimeValue.h"
#include "nfe/model/DocumentChecks.h"
#include "nfe/model/TextRoutines.h"
#include "platform/locale/Clock.h"

namespace qv::nfe {

QString TimeZoneText(const QString& uf, const QDateTime& moment) {
    const TTimeZoneConf& conf = GetTimeZoneConf();
    if (conf.ModoDeteccao() == tzSistema)
        return SystemTimeZoneText();
    if (conf.ModoDeteccao() == tzManual)
        return conf.TimeZoneStr();
    return StateTimeZoneText(uf, moment);
}

QString StateTimeZoneText(const QString& uf, const QDateTime& moment) {
    return OffsetText(StateOffsetSeconds(uf, moment));
}

QDateTime InShopZone(const QString& uf, const QDateTime& moment) {
    const TTimeZoneConf& conf = GetTimeZoneConf();
    ShopZone zone{uf, std::nullopt};
    // Without a fixed offset the zone works from the state, so system mode gives the state's time
    // here, unlike in TimeZoneText.
    if (conf.ModoDeteccao() == tzManual)
        zone.fixedOffset = OffsetSeconds(conf.TimeZoneStr());
    return zone.at(moment);
}

QDateTime ShopNow(const QString& uf) {
    return InShopZone(uf, Clock::now());
}

QDateTime ShopNowOfKey(const QString& accessKey) {
    return ShopNow(UFCodeToUF(AccessKeyUFCode(accessKey)));
}

QString ZonedDateTimeText(const QDateTime& moment, const QString& uf) {
    // The moment's own offset is used unless it is unset or a plain local time. Taking the
    // settings' offset for a moment that carries another would keep the clock reading but name a
    // different instant.
    const QString offset = moment.isValid() && moment.timeSpec() != Qt::LocalTime
                               ? OffsetText(moment.offsetFromUtc())
                               : TimeZoneText(uf, moment);
    return DateTimeToXmlText(moment) + offset;
}

QString DateTimeToXmlText(const QDateTime& moment) {
    // A moment never set is the zero date at midnight, as the other date
    // fields write it, rather than a text no reader accepts.
    const QDateTime value = moment.isValid() ? moment : QDateTime(ZeroDate(), QTime(0, 0));
    const QDate d = value.date();
    const QTime t = value.time();
    // Pads to two digits, so 7 becomes "07"; a fraction of a second is not written.
    const auto two = [](int n) { return FillLeft(QString::number(n), 2); };
    return FillLeft(QString::number(d.year()), 4) + QLatin1Char('-') + two(d.month()) +
           QLatin1Char('-') + two(d.day()) + QLatin1Char('T') + two(t.hour()) + QLatin1Char(':') +
           two(t.minute()) + QLatin1Char(':') + two(t.second());
}

} // namespace qv::nfe
