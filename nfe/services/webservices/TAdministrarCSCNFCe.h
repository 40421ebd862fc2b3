/*
 * Declares one step-filling subclass of TNFeWebService: callers set the public input fields, run
 * the inherited exchange, then read CscAnswer, while the protected overrides are called back by
 * the base.
 */
#pragma once

#include "nfe/model/EventCodes.h"
#include "nfe/services/messages/TRetAdmCSCNFCe.h"
#include "nfe/services/webservices/TNFeWebService.h"

#include <memory>

namespace qv::nfe {

// Queries, creates or revokes a taxpayer's NFC-e security codes (CSC).
class TAdministrarCSCNFCe : public TNFeWebService {
public:
    explicit TAdministrarCSCNFCe(TQvNFe& component);

    QString raizCNPJ;
    TqvIndOp indOp = TqvIndOp::ioConsultaCSC;
    int idCsc = 0;
    QString codigoCsc;
    // Owned here and recreated by Reset, which also runs at the start of each Execute; keep no
    // reference to it across calls.
    std::unique_ptr<TRetAdmCSCNFCe> CscAnswer;

    void Reset() override;

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString ResultText() override;
    QString FailureText(const std::exception&) override;
    QString ClassName() const override { return QStringLiteral("TAdministrarCSCNFCe"); }
};

} // namespace qv::nfe
