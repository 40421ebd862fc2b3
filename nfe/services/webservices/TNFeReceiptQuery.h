#pragma once

#include "nfe/services/messages/TRetConsReciDFe.h"
#include "nfe/services/webservices/TNFeBatchService.h"

#include <memory>

namespace qv::nfe {

// A query of a batch's result by its receipt (consReciNFe) and the reading
// of its answer, as the receipt polling and the one-off receipt query
// share them.
class TNFeReceiptQuery : public TNFeBatchService {
public:
    TNFeReceiptQuery(TQvNFe& component, TNotasFiscais& notes);

    QString versao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QString xMsg;
    int cMsg = 0;
    std::unique_ptr<TRetConsReciDFe> ReceiptAnswer;

    void Reset() override;

protected:
    void DefinirServicoEAction() override;
    void PrepareIntegrator() override;
    // The receipt number the request asks for.
    virtual QString QueriedReceipt() const = 0;
    void DefinirDadosMsg() override;
    // Cuts the answer out, reads it into ReceiptAnswer and the fields.
    void ReadReceiptAnswer();
    QString ResultText() override;
};

} // namespace qv::nfe
