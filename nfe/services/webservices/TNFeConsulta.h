#pragma once

#include "nfe/model/TProcNFe.h"
#include "nfe/services/messages/TRetConsSitNFe.h"
#include "nfe/services/webservices/TNFeWebService.h"

#include <memory>

namespace qv::nfe {

class TNotasFiscais;

// The situation of one note by its access key: its authorisation protocol,
// an old-style cancellation record and its processed events; a loaded note
// with that key is brought up to date and saved.
class TNFeConsulta : public TNFeWebService {
public:
    TNFeConsulta(TQvNFe& component, TNotasFiscais& notes);

    bool ExtractEvents = false;
    TNotasFiscais& NotasFiscais;
    QString nProt;
    QDateTime dhRecbto;
    QString xMotivo;
    QString versao;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    int cUF = 0;
    QString XmlNFeDFe;
    TProcNFe protNFe;
    TRetCancNFe retCancNFe;
    std::unique_ptr<TRetEventoNFeCollection> procEventoNFe;

    QString Chave() const { return chave_; }
    // Keeps the digits; an invalid key raises "Chave "<text>" inválida.".
    void SetChave(const QString& key);

    void Reset() override;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    QString UFHeaderText() override;
    void DefinirDadosMsg() override;
    void PrepareIntegrator() override;
    bool TratarResposta() override;
    QString ResultText() override;
    QString FilePrefix() override { return chave_.trimmed(); }
    QString ClassName() const override { return QStringLiteral("TNFeConsulta"); }

private:
    void SaveQueryEvents(QString events);

    QString chave_;
};

} // namespace qv::nfe
