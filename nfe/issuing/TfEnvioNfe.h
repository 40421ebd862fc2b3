#pragma once
#include "nfe/issuing/IssuingWindow.h"

namespace qv::nfe {

// The NF-e issuing window, filled by the sales window's and the stock
// window's "N.F.E." and shown for the operator to review and send.
class TfEnvioNfe : public IssuingWindow {
    Q_OBJECT
public:
    explicit TfEnvioNfe(QWidget* parent = nullptr);

    void btMontarClick() override;
    // Takes the shop's regime, shows the note's ICMS and sets the purpose
    // fields.
    void FormShow() override;
    void cbfinalidadeExit();

protected:
    void rebuildNote() override;
    // Shows or hides the referenced key with the purpose.
    void showReturnKey(bool shown);
};

} // namespace qv::nfe
