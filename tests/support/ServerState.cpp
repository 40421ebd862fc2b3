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

// Looks at the server until `holds` says so, a minute has passed on a
// loaded machine, or `gaveUp` turns true. Each look decides from the
// server's own state, never from time gone by; the pause between looks
// only keeps the watcher from taking the machine from the sessions it
// waits for.
bool waitUntil(const std::function<bool()>& holds, const std::atomic<bool>* gaveUp = nullptr,
               std::chrono::milliseconds limit = std::chrono::minutes(1)) {
    QDeadlineTimer deadline(limit);
    while (!deadline.hasExpired() && !(gaveUp && *gaveUp)) {
        if (holds())
            return true;
        QThread::msleep(150);
    }
    return false;
}

// Waits until every session has said its id and is among those
// `waitingNow` gives at one look.
bool waitForSessions(const std::function<QSet<qlonglong>()>& waitingNow,
                     std::initializer_list<const std::atomic<qlonglong>*> sessions,
                     const std::atomic<bool>* gaveUp) {
    return waitUntil(
        [&] {
            if (std::any_of(sessions.begin(), sessions.end(),
                            [](const std::atomic<qlonglong>* s) { return *s == 0; }))
                return false;
            const QSet<qlonglong> waiting = waitingNow();
            return std::all_of(
                sessions.begin(), sessions.end(),
                [&](const std::atomic<qlonglong>* s) { return waiting.contains(s->load()); });
        },
        gaveUp);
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

// The sessions the process list shows waiting on a named lock.
QSet<qlonglong> sessionsOnNamedLock(Connection& watcher) {
    QSqlQuery q = watcher.run(
        QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE STATE = 'User lock'"));
    QSet<qlonglong> waiting;
    while (q.next())
        waiting.insert(q.value(0).toLongLong());
    return waiting;
}

} // namespace

bool waitForLockWaits(Connection& watcher,
                      std::initializer_list<const std::atomic<qlonglong>*> sessions,
                      const std::atomic<bool>* gaveUp) {
    return waitForSessions([&] { return sessionsInLockWait(watcher); }, sessions, gaveUp);
}

qlonglong waitForALockWaitOn(Connection& watcher, const QString& db, const QVariantList& known,
                             const std::atomic<bool>* gaveUp) {
    QSet<qlonglong> others;
    for (const QVariant& id : known)
        others.insert(id.toLongLong());
    qlonglong found = 0;
    waitUntil(
        [&] {
            const QSet<qlonglong> waiting = sessionsInLockWait(watcher);
            if (waiting.isEmpty())
                return false;
            QSqlQuery on = watcher.run(
                QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = ? AND ID "
                               "<> CONNECTION_ID()"),
                {db});
            while (on.next()) {
                const qlonglong id = on.value(0).toLongLong();
                if (waiting.contains(id) && !others.contains(id)) {
                    found = id;
                    return true;
                }
            }
            return false;
        },
        gaveUp);
    return found;
}

bool waitForNamedLockWaits(Connection& watcher,
                           std::initializer_list<const std::atomic<qlonglong>*> sessions,
                           const std::atomic<bool>* gaveUp) {
    return waitForSessions([&] { return sessionsOnNamedLock(watcher); }, sessions, gaveUp);
}

bool waitForServerState(const std::function<bool()>& holds, std::chrono::milliseconds limit) {
    return waitUntil(holds, nullptr, limit);
}

bool waitForCount(Connection& watcher, const QString& count, const QVariantList& values,
                  int expected) {
    return waitUntil([&] { return watcher.scalar(count, values).toInt() == expected; });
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
