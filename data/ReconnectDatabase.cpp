#include "data/ReconnectDatabase.h"
#include "data/DatabaseVersion.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/db/DatabaseError.h"

#include <QList>

namespace qv {
namespace {
QList<ReconnectStep*>& steps() {
    static QList<ReconnectStep*> s;
    return s;
}
} // namespace

ReconnectStep::ReconnectStep(std::function<void()> step) : step_(std::move(step)) {
    steps().append(this);
}

ReconnectStep::~ReconnectStep() {
    steps().removeAll(this);
}

bool ReconnectDatabase() {
    try {
        // A session that still answers is kept, with the statements
        // prepared on it; a closed or lost one is opened again (a read on a
        // lost session goes again on a new one).
        dm->ZConnection1.run(QStringLiteral("SELECT 1"));
        // The server's database may have been upgraded, or set up again,
        // since this program logged in: a program of another version does
        // not log in again.
        const DatabaseVersion::Refusal refused = DatabaseVersion::refusal(dm->ZConnection1);
        if (refused.refused()) {
            dm->ZConnection1.close();
            dialogs::warn(refused.text, refused.caption);
            return false;
        }
        // A step may end its own window's registration; walk a copy.
        const QList<ReconnectStep*> now = steps();
        for (ReconnectStep* s : now)
            if (steps().contains(s) && s->step_)
                s->step_();
        return true;
    } catch (const std::exception& e) {
        dm->ZConnection1.close();
        dialogs::warn(ConnectionFailureText(e), QStringLiteral("Atenção! Sistema Fora do Ar"));
        return false;
    }
}

QString ConnectionFailureText(const std::exception& e) {
    // A link refused as unsafe: trying again would not help.
    if (const auto* insecure = dynamic_cast<const InsecureServerError*>(&e))
        return insecure->message();
    // Which server, why, and what to check, then the clerk may try again.
    if (const auto* database = dynamic_cast<const DatabaseError*>(&e))
        return database->message() + QStringLiteral("\n\nTente Novamente");
    return QStringLiteral("Tente Novamente");
}

} // namespace qv
