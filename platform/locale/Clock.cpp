#include "platform/locale/Clock.h"

namespace qv {
namespace {
QDateTime& fixedMoment() {
    static QDateTime moment;
    return moment;
}
} // namespace

QDateTime Clock::now() {
    const QDateTime& f = fixedMoment();
    return f.isValid() ? f : QDateTime::currentDateTime();
}
void Clock::setFixed(const QDateTime& moment) {
    fixedMoment() = moment;
}
void Clock::reset() {
    fixedMoment() = QDateTime();
}

} // namespace qv
