#include "platform/db/NamedLock.h"
#include "platform/db/Connection.h"

namespace qv {

NamedLock::NamedLock(Connection& connection, const QString& name, int timeoutSeconds)
    : conn_(connection), name_(name.left(64)) {
    const QVariant got =
        conn_.scalar(QStringLiteral("SELECT GET_LOCK(?, ?)"), {name_, timeoutSeconds});
    if (got.isNull() || got.toInt() != 1)
        throw DatabaseError(
            QStringLiteral("Tempo de espera esgotado aguardando outro terminal (%1)").arg(name_));
}

NamedLock::~NamedLock() {
    // A session the server ended has let go of its locks with it: releasing
    // there would only open a new session for nothing.
    if (!conn_.isOpen())
        return;
    try {
        conn_.run(QStringLiteral("SELECT RELEASE_LOCK(?)"), {name_});
    } catch (...) {
        // A lost session has let go of its locks already.
    }
}

} // namespace qv
