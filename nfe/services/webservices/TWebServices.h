#pragma once

#include "nfe/services/webservices/TAdministrarCSCNFCe.h"
#include "nfe/services/webservices/TDistribuicaoDFe.h"
#include "nfe/services/webservices/TNFeConsulta.h"
#include "nfe/services/webservices/TNFeConsultaCadastro.h"
#include "nfe/services/webservices/TNFeEnvEvento.h"
#include "nfe/services/webservices/TNFeEnvioWebService.h"
#include "nfe/services/webservices/TNFeInutilizacao.h"
#include "nfe/services/webservices/TNFeRecepcao.h"
#include "nfe/services/webservices/TNFeRecibo.h"
#include "nfe/services/webservices/TNFeRetRecepcao.h"
#include "nfe/services/webservices/TNFeStatusServico.h"

#include <QString>

namespace qv::nfe {

class TQvNFe;

// The component's services, one object of each, reused for every call;
// the batch exchange (send, then poll) and the number-range voiding.
class TWebServices {
public:
    explicit TWebServices(TQvNFe& component);
    TWebServices(const TWebServices&) = delete;
    TWebServices& operator=(const TWebServices&) = delete;

    TQvNFe& Component;
    TNFeStatusServico StatusService;
    TNFeRecepcao BatchService;
    TNFeRetRecepcao ResultService;
    TNFeRecibo ReceiptService;
    TNFeConsulta QueryService;
    TNFeInutilizacao VoidingService;
    TNFeConsultaCadastro TaxpayerService;
    TNFeEnvEvento EventService;
    TAdministrarCSCNFCe CscService;
    TDistribuicaoDFe DistributionService;
    TNFeEnvioWebService GenericSendService;

    // Sends the batch and, when asynchronous, polls its result; a refusal
    // raises the service's message. False only when the log handler marked
    // a failure handled.
    bool RunBatch(const QString& batchNumber, bool synchronous, bool compressed);
    // Checks the CNPJ (or CPF) and voids the range; a refusal raises the
    // authority's reason.
    bool VoidNumberRange(const QString& cnpj, const QString& justification, int year, int model,
                         int series, int firstNumber, int lastNumber);
};

} // namespace qv::nfe
