#pragma once

#include "nfe/services/messages/TEventoNFe.h"
#include "nfe/services/messages/TRetEventoNFe.h"
#include "nfe/services/webservices/TNFeWebService.h"

#include <memory>

namespace qv::nfe {

// Sends the events of the component's event request as one envEvento,
// each event signed on its own and its details checked against its own
// type's schema; a processed batch (128) gives each event its answer, and
// every registered event becomes a saved procEventoNFe.
class TNFeEnvEvento : public TNFeWebService {
public:
    TNFeEnvEvento(TQvNFe& component, TEventoNFe& events);

    int idLote = 0;
    TEventoNFe& EventoNFe;
    int cStat = 0;
    QString xMotivo;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taHomologacao;
    QString CNPJ;
    QString IE;
    std::unique_ptr<TRetEventoNFe> EventAnswer;

    void Reset() override;

    // The details schema of an event type; schErro for a type the service
    // does not know.
    static TSchemaNFe EventSchema(TqvTpEvento type);
    // Whether an event's own status registers it: linked to the note (135),
    // not linked yet (136) or out of time (155).
    static bool Registered(int cStat);

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void PrepareIntegrator() override;
    bool TratarResposta() override;
    QString ResultText() override;
    QString FilePrefix() override { return QString::number(idLote); }
    QString ClassName() const override { return QStringLiteral("TNFeEnvEvento"); }
};

} // namespace qv::nfe
