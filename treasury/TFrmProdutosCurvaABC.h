#pragma once
#include "treasury/TFrmCurvaABC.h"

namespace qv {

// The products sold at the counter in a period, ranked; F10 in the client
// code picks a client from the client registry.
class TFrmProdutosCurvaABC : public TFrmCurvaABC {
    Q_OBJECT
public:
    explicit TFrmProdutosCurvaABC(QWidget* parent = nullptr);

protected:
    void consultClient() override;
};

} // namespace qv
