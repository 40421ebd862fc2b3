#include "platform/locale/Clock.h"
#include "platform/locale/ShopClock.h"

namespace qv {
namespace {
QDateTime& fixedMoment() {
    static QDateTime moment;
    return moment;
}
std::function<QDateTime(const QDateTime&)>& shopZone() {
    static std::function<QDateTime(const QDateTime&)> zone;
    return zone;
}
} // namespace

QDateTime Clock::now() {
    const QDateTime& f = fixedMoment();
    const QDateTime moment = f.isValid() ? f : QDateTime::currentDateTime();
    const auto& zone = shopZone();
    return zone ? zone(moment) : moment;
}
void SetShopClock(std::function<QDateTime(const QDateTime&)> inShopZone) {
    shopZone() = std::move(inShopZone);
}
void Clock::setFixed(const QDateTime& moment) {
    fixedMoment() = moment;
}
void Clock::reset() {
    fixedMoment() = QDateTime();
}

} // namespace qv
