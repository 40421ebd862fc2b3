#include "tests/support/ServerState.h"

#include <QDeadlineTimer>
#include <QThread>

namespace qv::test {

bool waitForLockWaits(Connection& watcher,
                      std::initializer_list<const std::atomic<qlonglong>*> sessions,
                      const std::atomic<bool>* gaveUp) {
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && !(gaveUp && *gaveUp)) {
        int waiting = 0;
        for (const std::atomic<qlonglong>* s : sessions) {
            if (*s == 0)
                break;
            waiting += watcher
                           .scalar(QStringLiteral(
                                       "SELECT COUNT(*) FROM information_schema.INNODB_TRX "
                                       "WHERE trx_state = 'LOCK WAIT' AND trx_mysql_thread_id = ?"),
                                   {s->load()})
                           .toInt();
        }
        if (waiting == static_cast<int>(sessions.size()))
            return true;
        QThread::msleep(150);
    }
    return false;
}

} // namespace qv::test
