#pragma once
#include <QDateTime>

namespace qv {

// The one source of "now" for the program; tests pin it to a fixed moment.
// Once the program has set the shop's clock (ShopClock.h) it reads the
// shop's time, its offset from UTC the shop's, whatever the machine's zone.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    static void setFixed(const QDateTime& moment);
    static void reset();
};

} // namespace qv
