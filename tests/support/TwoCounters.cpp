#include "tests/support/TwoCounters.h"
#include "data/Tdm.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/ServerState.h"
#include "tests/support/TestDatabase.h"

namespace qv::test {

bool twoCountersWhileANumberIsHeld(Tdm& holder, const QString& held,
                                   const std::function<void(int, Tdm& counter)>& step) {
    TransactionGuard holding(holder.ZConnection1);
    holder.ZConnection1.run(QStringLiteral("INSERT INTO documento_gerado (numero) VALUES (?)"),
                            {held});
    return runTwoWaiting(
        holder.ZConnection1, WaitOn::RowLock,
        [&](int i, std::atomic<qlonglong>& session) {
            Tdm counter(TestDatabase::shared().settings());
            session =
                counter.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            try {
                step(i, counter);
            } catch (const std::exception&) {
                // Left as it was: the caller's checks name it.
            }
        },
        [&] { holding.commit(); });
}

} // namespace qv::test
