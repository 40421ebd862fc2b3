#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/services/webservices/TNFeWebService.h"

#include <QDateTime>

namespace qv::nfe {

// Whether the configured state's NF-e services are in operation.
class TNFeStatusServico : public TNFeWebService {
public:
    explicit TNFeStatusServico(TQvNFe& component);

    QString versao;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0; // 107: in operation
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    int tMed = 0;
    QDateTime dhRetorno;
    QString xObs;

    void Reset() override;

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void PrepareIntegrator() override;
    bool TratarResposta() override;
    QString ResultText() override;
    QString FailureText(const std::exception&) override;
    QString ClassName() const override { return QStringLiteral("TNFeStatusServico"); }

private:
    // The host of the shared virtual authority's status address.
    QString SvrsHost();
};

} // namespace qv::nfe
