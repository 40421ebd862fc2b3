#pragma once
#include "nfe/issuing/IssuingWindow.h"

namespace qv::nfe {

// The NFC-e issuing window: the sales window drives it without showing it
// ("Enviar NFC-e"), except to the maintenance user, and has it reprint a
// saved NFC-e ("Imprimir NFC-e").
class TfEnvioNfce : public IssuingWindow {
    Q_OBJECT
public:
    explicit TfEnvioNfce(QWidget* parent = nullptr);

    void btMontarClick() override;

protected:
    void rebuildNote() override;
};

} // namespace qv::nfe
