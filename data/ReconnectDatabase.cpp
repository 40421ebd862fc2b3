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
    Connection& connection = dm->ZConnection1;
    try {
        // The server's database may have been upgraded, or set up again,
        // since this program logged in: every session it opens from here
        // on is checked, and a database of another version is worked on no
        // more (the connection stays refused).
        DatabaseVersion::checkEveryOpening(connection);
        // A session that still answers is kept, with the statements
        // prepared on it, and the version is the one statement it is asked;
        // a closed or lost one is opened again, and checked as it opens (a
        // read on a lost session goes again on a new one).
        const DatabaseVersion::Refusal refused = DatabaseVersion::refusal(connection);
        if (refused.refused())
            throw RefusedDatabaseError(refused.text, refused.caption);
        // A step may end its own window's registration; walk a copy.
        const QList<ReconnectStep*> now = steps();
        for (ReconnectStep* s : now)
            if (steps().contains(s) && s->step_)
                s->step_();
        return true;
    } catch (const RefusedDatabaseError& e) {
        connection.refuse(e);
        dialogs::warn(e.message(), e.caption());
        return false;
    } catch (const std::exception& e) {
        connection.close();
        dialogs::warn(ConnectionFailureText(e), QStringLiteral("Atenção! Sistema Fora do Ar"));
        return false;
    }
}

QString ConnectionFailureText(const std::exception& e) {
    // A link refused as unsafe, a database of another version: trying
    // again would not help.
    if (const auto* refused = dynamic_cast<const RefusedDatabaseError*>(&e))
        return refused->message();
    if (const auto* insecure = dynamic_cast<const InsecureServerError*>(&e))
        return insecure->message();
    // Which server, why, and what to check, then the clerk may try again.
    if (const auto* database = dynamic_cast<const DatabaseError*>(&e))
        return database->message() + QStringLiteral("\n\nTente Novamente");
    return QStringLiteral("Tente Novamente");
}

} // namespace qv
