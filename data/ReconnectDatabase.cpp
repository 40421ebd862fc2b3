#include "data/ReconnectDatabase.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"

namespace qv {

bool ReconnectDatabase() {
    try {
        dm->ZConnection1.close();
        dm->ZConnection1.open();
        return true;
    } catch (const std::exception&) {
        dm->ZConnection1.close();
        dialogs::warn(QStringLiteral("Tente Novamente"),
                      QStringLiteral("Atenção! Sistema Fora do Ar"));
        return false;
    }
}

} // namespace qv
