#pragma once

#include "nfe/services/webservices/TNFeWebService.h"

namespace qv::nfe {

// Voids a range of note numbers of one model, series, issuer and year; a
// registered voiding is saved as a processed voiding document.
class TNFeInutilizacao : public TNFeWebService {
public:
    explicit TNFeInutilizacao(TQvNFe& component);

    QString Id;
    QString nProt;
    int Modelo = 55;
    int Serie = 0;
    QString CNPJ;
    int Ano = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
    QString versao;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    QString NomeArquivo;
    QString XmlProcInutNFe;

    QString Justificativa() const { return justificativa_; }
    // Trimmed; refused when empty or shorter than 15 characters.
    void SetJustificativa(const QString& text);

    void Reset() override;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void PrepareIntegrator() override;
    bool TratarResposta() override;
    QString ResultText() override;
    QString FilePrefix() override;
    QString ClassName() const override { return QStringLiteral("TNFeInutilizacao"); }

private:
    QString justificativa_;
};

} // namespace qv::nfe
