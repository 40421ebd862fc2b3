#pragma once
#include "treasury/TFrmCurvaABC.h"

namespace qv {

// The items of the paid orders in a period, ranked; F10 in the client code
// opens the client registry to consult.
class TFrmRelABCImp : public TFrmCurvaABC {
    Q_OBJECT
public:
    explicit TFrmRelABCImp(QWidget* parent = nullptr);

protected:
    void consultClient() override;
};

} // namespace qv
