/*
 * Sets up the shared ABC curve window for services; consulting a client opens the client window
 * without handing it a field, and informs the clerk when that window is unavailable.
 */
#include "treasury/TFrmRelABCImp.h"
#include "platform/core/Dialogs.h"
#include "platform/ui/WindowRegistry.h"

namespace qv {

QV_REGISTER_WINDOW(TFrmRelABCImp);

TFrmRelABCImp::TFrmRelABCImp(QWidget* parent)
    : TFrmCurvaABC(AbcCurveReport::Kind::Services, parent) {
    setObjectName(QStringLiteral("FrmRelABCImp"));
}

void TFrmRelABCImp::consultClient() {
    if (WindowRegistry::open(QStringLiteral("TFrmCadClientes"), this) ==
        WindowRegistry::OpenResult::NotAvailable)
        dialogs::inform(QStringLiteral("Janela ainda não disponível"));
}

} // namespace qv
