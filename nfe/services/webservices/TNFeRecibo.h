#pragma once

#include "nfe/services/messages/TRetConsReciDFe.h"
#include "nfe/services/webservices/TNFeBatchService.h"

#include <memory>

namespace qv::nfe {

// Asks once for the result of a receipt and keeps the answer; the notes
// are not touched.
class TNFeRecibo : public TNFeBatchService {
public:
    TNFeRecibo(TQvNFe& component, TNotasFiscais& notes);

    QString ReceiptNumber;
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
    void DefinirDadosMsg() override;
    void PrepareIntegrator() override;
    bool TratarResposta() override;
    QString ResultText() override;
    QString ClassName() const override { return QStringLiteral("TNFeRecibo"); }
};

} // namespace qv::nfe
