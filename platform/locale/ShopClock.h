#pragma once
#include <QDateTime>
#include <functional>

namespace qv {

// How a moment reads on the shop's clock. The program sets it once it knows
// the shop's state, and from then on Clock::now() and Clock::today() give the
// shop's time and day whatever this machine's zone: a machine kept on UTC is
// in the next day from 21:00 in São Paulo, and every date the books, the
// notes and their files take must still be the shop's. Empty (the default,
// and what the tests keep unless they set it) leaves the machine's clock.
void SetShopClock(std::function<QDateTime(const QDateTime&)> inShopZone);

} // namespace qv
