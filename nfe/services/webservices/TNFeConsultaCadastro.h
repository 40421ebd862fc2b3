/*
 * Declares a registry query whose search fields outlive Reset, while its answer fields are renewed
 * by it.
 */
#pragma once

#include "nfe/services/messages/TRetConsCad.h"
#include "nfe/services/webservices/TNFeWebService.h"

#include <memory>

namespace qv::nfe {

// The registration data of a taxpayer in a state's registry.
class TNFeConsultaCadastro : public TNFeWebService {
public:
    explicit TNFeConsultaCadastro(TQvNFe& component);

    // Carries the normal BodyTag from Prepare to Finish.
    QString SavedBodyTag;
    QString versao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QString UF; // empty: the configured state
    QString IE;
    QString CNPJ;
    QString CPF;
    // Starts as the configured state's code and is overwritten by the code in the answer.
    int cUF = 0;
    QDateTime dhCons;
    // Replaced by an empty object at each Reset, so references into the old answer must not be
    // kept.
    std::unique_ptr<TRetConsCad> TaxpayerAnswer;

    void Reset() override;

protected:
    void Prepare() override;
    void Finish() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    QString UFHeaderText() override;
    void PrepareIntegrator() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString ResultText() override;
    QString ClassName() const override { return QStringLiteral("TNFeConsultaCadastro"); }

private:
    bool MatoGrosso400() const;
};

} // namespace qv::nfe
