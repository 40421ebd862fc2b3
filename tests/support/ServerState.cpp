#include "tests/support/ServerState.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <thread>

namespace qv::test {

namespace {

// How many of the given sessions wait now, by one look at the server.
using Looks = std::function<int(const QList<qlonglong>& sessions)>;

bool waitFor(const Looks& countWaiting,
             std::initializer_list<const std::atomic<qlonglong>*> sessions,
             const std::atomic<bool>* gaveUp) {
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && !(gaveUp && *gaveUp)) {
        QList<qlonglong> ids;
        for (const std::atomic<qlonglong>* s : sessions)
            if (*s != 0)
                ids.append(s->load());
        if (ids.size() == static_cast<qsizetype>(sessions.size()) &&
            countWaiting(ids) == ids.size())
            return true;
        QThread::msleep(150);
    }
    return false;
}

// The sessions InnoDB's monitor shows waiting for a lock. The monitor is
// written anew on every call; the INNODB_TRX table is not: the server
// refreshes it only after 0.1 s in which no one read it, so while several
// tests poll it at once it never changes and no wait is ever seen.
QSet<qlonglong> sessionsInLockWait(Connection& watcher) {
    QSqlQuery status = watcher.run(QStringLiteral("SHOW ENGINE INNODB STATUS"));
    QSet<qlonglong> waiting;
    if (!status.next())
        return waiting;
    static const QRegularExpression thread(QStringLiteral("^(?:MariaDB|MySQL) thread id (\\d+),"));
    bool inLockWait = false;
    const QStringList lines = status.value(2).toString().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("---TRANSACTION"))) {
            inLockWait = false;
        } else if (line.startsWith(QLatin1String("LOCK WAIT"))) {
            inLockWait = true;
        } else if (inLockWait) {
            const QRegularExpressionMatch m = thread.match(line);
            if (m.hasMatch())
                waiting.insert(m.captured(1).toLongLong());
        }
    }
    return waiting;
}

} // namespace

bool waitForLockWaits(Connection& watcher,
                      std::initializer_list<const std::atomic<qlonglong>*> sessions,
                      const std::atomic<bool>* gaveUp) {
    return waitFor(
        [&](const QList<qlonglong>& ids) {
            const QSet<qlonglong> waiting = sessionsInLockWait(watcher);
            return static_cast<int>(std::count_if(
                ids.begin(), ids.end(), [&](qlonglong id) { return waiting.contains(id); }));
        },
        sessions, gaveUp);
}

bool waitForNamedLockWaits(Connection& watcher,
                           std::initializer_list<const std::atomic<qlonglong>*> sessions,
                           const std::atomic<bool>* gaveUp) {
    return waitFor(
        [&](const QList<qlonglong>& ids) {
            int waiting = 0;
            for (qlonglong id : ids)
                waiting += watcher
                               .scalar(QStringLiteral(
                                           "SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                           "WHERE STATE = 'User lock' AND ID = ?"),
                                       {id})
                               .toInt();
            return waiting;
        },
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
