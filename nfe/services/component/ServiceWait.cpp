/*
 * Waits through an installed function, or blocks the calling thread when none is installed.
 */
#include "nfe/services/component/ServiceWait.h"

#include <QThread>

#include <mutex>

namespace qv::nfe::ServiceWait {

namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

SleepFunction& Installed() {
    static SleepFunction sleep;
    return sleep;
}

} // namespace

void Sleep(int milliseconds) {
    SleepFunction sleep;
    {
        std::lock_guard<std::mutex> guard(Lock());
        // Copied under the lock and called outside it, so a long wait does not block SetSleep or
        // other waiting threads.
        sleep = Installed();
    }
    if (sleep)
        sleep(milliseconds);
    else if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

// An empty function brings back the thread's own sleep; waits already begun keep the function they
// copied.
void SetSleep(SleepFunction sleep) {
    std::lock_guard<std::mutex> guard(Lock());
    Installed() = std::move(sleep);
}

} // namespace qv::nfe::ServiceWait
