/*
 * Sets up the shared ABC curve window for products and passes its edfavorecido field to the client
 * window's pick call when a client is consulted.
 */
#include "treasury/TFrmProdutosCurvaABC.h"
#include "platform/ui/WindowRegistry.h"

#include <QLineEdit>

namespace qv {

QV_REGISTER_WINDOW(TFrmProdutosCurvaABC);

TFrmProdutosCurvaABC::TFrmProdutosCurvaABC(QWidget* parent)
    : TFrmCurvaABC(AbcCurveReport::Kind::Products, parent) {
    setObjectName(QStringLiteral("FrmProdutosCurvaABC"));
}

void TFrmProdutosCurvaABC::consultClient() {
    WindowRegistry::pick(QStringLiteral("TFrmCadClientes"), this, {edfavorecido});
}

} // namespace qv
