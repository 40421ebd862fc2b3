#pragma once

#include "nfe/services/webservices/TNFeWebService.h"

namespace qv::nfe {

// Sends a ready message to a given address and SOAP action and keeps the
// body of the answer; nothing is saved.
class TNFeEnvioWebService : public TNFeWebService {
public:
    explicit TNFeEnvioWebService(TQvNFe& component);

    QString RequestXml;
    QString TargetUrl;
    QString versao;

    void Reset() override;

protected:
    void DefinirURL() override { URL = TargetUrl; }
    void DefinirServicoEAction() override { Servico = SoapAction; }
    void DefinirDadosMsg() override;
    QString GerarVersaoDadosSoap() override;
    bool TratarResposta() override;
    QString FailureText(const std::exception&) override;
    QString ServiceTitle() const override;
    QString ClassName() const override { return QStringLiteral("TNFeEnvioWebService"); }
};

} // namespace qv::nfe
