/*
 * Gives the current time: the pinned moment when one is valid, else the machine's clock, moved to
 * the shop's zone while that is in use. The zone and its flag live in one function-local static,
 * and the functions that read or change them hold its mutex.
 */
#include "platform/locale/Clock.h"
#include "platform/locale/ShopClock.h"

#include <mutex>

namespace qv {
namespace {
QDateTime& fixedMoment() {
    static QDateTime moment;
    return moment;
}

// The shop's clock, read by every thread that takes a date (a reading
// ahead opens its own sessions) and set by the program's.
struct ShopClockSetting {
    std::mutex lock;
    bool inUse = false;
    ShopZone zone;
};
ShopClockSetting& shopClock() {
    static ShopClockSetting state;
    return state;
}
} // namespace

QDateTime Clock::now() {
    const QDateTime& f = fixedMoment();
    const QDateTime moment = f.isValid() ? f : QDateTime::currentDateTime();
    ShopClockSetting& shop = shopClock();
    const std::lock_guard<std::mutex> guard(shop.lock);
    // A pinned moment is converted too: 01:00 UTC pinned in July 2024 with state SP reads 22:00 of
    // the day before.
    return shop.inUse ? shop.zone.at(moment) : moment;
}
void UseShopClock(const QString& state) {
    ShopClockSetting& shop = shopClock();
    const std::lock_guard<std::mutex> guard(shop.lock);
    shop.inUse = true;
    // Replacing the whole zone drops an offset set earlier, so SetShopClockOffset counts only when
    // called after this.
    shop.zone = ShopZone{state.trimmed(), std::nullopt};
}
QString ShopClockState() {
    ShopClockSetting& shop = shopClock();
    const std::lock_guard<std::mutex> guard(shop.lock);
    return shop.inUse ? shop.zone.state : QString();
}
void UseMachineClock() {
    ShopClockSetting& shop = shopClock();
    const std::lock_guard<std::mutex> guard(shop.lock);
    shop.inUse = false;
    shop.zone = ShopZone{};
}
void SetShopClockOffset(std::optional<int> seconds) {
    ShopClockSetting& shop = shopClock();
    const std::lock_guard<std::mutex> guard(shop.lock);
    shop.zone.fixedOffset = seconds;
}
void Clock::setFixed(const QDateTime& moment) {
    fixedMoment() = moment;
}
void Clock::reset() {
    fixedMoment() = QDateTime();
}

} // namespace qv
