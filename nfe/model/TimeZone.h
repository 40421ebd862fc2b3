#pragma once

#include "nfe/model/TTimeZoneConf.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace qv::nfe {

// UTC offsets and date-time texts of the XML (layout 3.10 and later write
// every date-time with its offset, "-03:00"). The settings, their
// process-wide instance and the machine's offset are in TTimeZoneConf.h.

// Offset text for the state and moment under the process-wide settings.
QString TimeZoneText(const QString& uf, const QDateTime& moment);

// True when Brazil's former summer time was in force in the state.
bool IsSummerTime(const QString& uf, const QDateTime& moment);

// Easter Sunday of the year (Gauss, valid 1900-2099).
QDate EasterDate(int year);

// "yyyy-mm-ddThh:nn:ss", with no offset; a moment never set is written as
// the zero date, "1899-12-30T00:00:00".
QString DateTimeToXmlText(const QDateTime& moment);

} // namespace qv::nfe
