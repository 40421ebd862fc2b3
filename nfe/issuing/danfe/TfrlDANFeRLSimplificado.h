#pragma once

#include "nfe/issuing/danfe/DanfeBands.h"
#include "nfe/issuing/danfe/TfrlDANFeRL.h"

#include <QImage>

namespace qv::nfe {

// The simplified DANFE: a summary of one NF-e on a strip 90 mm wide whose
// length follows the content: key and protocol, emitter, operation,
// recipient, two lines per item, totals, invoice, instalments and the
// approximate tributes.
class TfrlDANFeRLSimplificado : public TfrlDANFeRL {
public:
    TfrlDANFeRLSimplificado(TNFe& nfe, TQvNFeDANFeRL& printer);
    ~TfrlDANFeRLSimplificado() override;

    // The instalment rows the band holds.
    static constexpr int kParcelas = 15;

protected:
    void Preparar() override;

private:
    DanfeBands b_;
    ItemRows rows_;
    QImage logo_;
};

} // namespace qv::nfe
