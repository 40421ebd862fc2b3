#pragma once

#include "nfe/model/TTimeZoneConf.h"
#include "platform/locale/ShopClock.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace qv::nfe {

// UTC offsets and date-time texts of the XML (layout 3.10 and later write
// every date-time with its offset, "-03:00"). The settings, their
// process-wide instance and the machine's offset are in TTimeZoneConf.h;
// the rule of the shop's legal time is the program's clock's
// (platform/locale/ShopClock.h).
using qv::EasterDate;
using qv::IsSummerTime;
using qv::OffsetSeconds;
using qv::OffsetText;

// Offset text for the state and moment under the process-wide settings.
QString TimeZoneText(const QString& uf, const QDateTime& moment);

// The offset of the state's legal time at the moment (Brazil's former
// summer time included), whatever the settings' mode; "90", "91" and an
// empty text count as DF, any other text as "-03:00".
QString StateTimeZoneText(const QString& uf, const QDateTime& moment);

// The moment on the shop's clock (ShopZone): the fixed offset the settings
// give (manual mode), or else the legal time of the state. Neither the machine's
// zone nor the offset the moment carries decides it: a machine kept on UTC
// still issues and prints on the shop's day.
QDateTime InShopZone(const QString& uf, const QDateTime& moment);

// Now on the shop's clock in the state `uf` (the shop's): what a note,
// an event, a register row or a file is dated with.
QDateTime ShopNow(const QString& uf);

// The same in the state of the access key (the shop's).
QDateTime ShopNowOfKey(const QString& accessKey);

// The date-time of the XML with its offset: a moment that knows its offset
// (the shop's clock) is written with it, so that its day, time and offset
// stay one instant; a plain local reading takes the offset the settings
// give for the state.
QString ZonedDateTimeText(const QDateTime& moment, const QString& uf);

// "yyyy-mm-ddThh:nn:ss", with no offset; a moment never set is written as
// the zero date, "1899-12-30T00:00:00".
QString DateTimeToXmlText(const QDateTime& moment);

} // namespace qv::nfe
