#include "data/ReconnectDatabase.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"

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
        // A step may end its own window's registration; walk a copy.
        const QList<ReconnectStep*> now = steps();
        for (ReconnectStep* s : now)
            if (steps().contains(s) && s->step_)
                s->step_();
        return true;
    } catch (const std::exception& e) {
        dm->ZConnection1.close();
        const auto* insecure = dynamic_cast<const InsecureServerError*>(&e);
        dialogs::warn(insecure ? insecure->message() : QStringLiteral("Tente Novamente"),
                      QStringLiteral("Atenção! Sistema Fora do Ar"));
        return false;
    }
}

} // namespace qv
