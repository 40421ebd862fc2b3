#pragma once
#include <QDateTime>

namespace qv {

// The one source of "now" for the program; tests pin it to a fixed moment.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    static void setFixed(const QDateTime& moment);
    static void reset();
};

} // namespace qv
