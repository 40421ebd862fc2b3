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
struct ShopClockState {
    std::mutex lock;
    bool inUse = false;
    ShopZone zone;
};
ShopClockState& shopClock() {
    static ShopClockState state;
    return state;
}
} // namespace

QDateTime Clock::now() {
    const QDateTime& f = fixedMoment();
    const QDateTime moment = f.isValid() ? f : QDateTime::currentDateTime();
    ShopClockState& shop = shopClock();
    const std::lock_guard<std::mutex> guard(shop.lock);
    return shop.inUse ? shop.zone.at(moment) : moment;
}
void UseShopClock(const QString& state) {
    ShopClockState& shop = shopClock();
    const std::lock_guard<std::mutex> guard(shop.lock);
    shop.inUse = true;
    shop.zone = ShopZone{state.trimmed(), std::nullopt};
}
void UseMachineClock() {
    ShopClockState& shop = shopClock();
    const std::lock_guard<std::mutex> guard(shop.lock);
    shop.inUse = false;
    shop.zone = ShopZone{};
}
void SetShopClockOffset(std::optional<int> seconds) {
    ShopClockState& shop = shopClock();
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
