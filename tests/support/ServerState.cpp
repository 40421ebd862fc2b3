#include "tests/support/ServerState.h"

#include <QDeadlineTimer>
#include <QThread>
#include <thread>

namespace qv::test {

namespace {

bool waitFor(Connection& watcher, const QString& countWaiting,
             std::initializer_list<const std::atomic<qlonglong>*> sessions,
             const std::atomic<bool>* gaveUp) {
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && !(gaveUp && *gaveUp)) {
        int waiting = 0;
        for (const std::atomic<qlonglong>* s : sessions) {
            if (*s == 0)
                break;
            waiting += watcher.scalar(countWaiting, {s->load()}).toInt();
        }
        if (waiting == static_cast<int>(sessions.size()))
            return true;
        QThread::msleep(150);
    }
    return false;
}

} // namespace

bool waitForLockWaits(Connection& watcher,
                      std::initializer_list<const std::atomic<qlonglong>*> sessions,
                      const std::atomic<bool>* gaveUp) {
    return waitFor(watcher,
                   QStringLiteral("SELECT COUNT(*) FROM information_schema.INNODB_TRX "
                                  "WHERE trx_state = 'LOCK WAIT' AND trx_mysql_thread_id = ?"),
                   sessions, gaveUp);
}

bool waitForNamedLockWaits(Connection& watcher,
                           std::initializer_list<const std::atomic<qlonglong>*> sessions,
                           const std::atomic<bool>* gaveUp) {
    return waitFor(watcher,
                   QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                  "WHERE STATE = 'User lock' AND ID = ?"),
                   sessions, gaveUp);
}

bool waitForCount(Connection& watcher, const QString& count, const QVariantList& values,
                  int expected) {
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (watcher.scalar(count, values).toInt() == expected)
            return true;
        QThread::msleep(150);
    }
    return false;
}

bool runTwoWaiting(Connection& watcher, WaitOn lock,
                   const std::function<void(int, std::atomic<qlonglong>&)>& step,
                   const std::function<void()>& release) {
    std::atomic<qlonglong> sessions[2] = {0, 0};
    std::atomic<bool> finished{false};
    auto run = [&](int i) {
        step(i, sessions[i]);
        finished = true;
    };
    std::thread first(run, 0);
    std::thread second(run, 1);
    const bool waited =
        lock == WaitOn::NamedLock
            ? waitForNamedLockWaits(watcher, {&sessions[0], &sessions[1]}, &finished)
            : waitForLockWaits(watcher, {&sessions[0], &sessions[1]}, &finished);
    release();
    first.join();
    second.join();
    return waited;
}

} // namespace qv::test
