/*
 * Queries a receipt without any retry and succeeds only on 104, a processed batch; Reset creates
 * the ReceiptAnswer that the inherited reading fills.
 */
#include "nfe/services/webservices/TNFeRecibo.h"

#include "nfe/services/component/TQvNFe.h"

namespace qv::nfe {

TNFeRecibo::TNFeRecibo(TQvNFe& component, TNotasFiscais& notes)
    : TNFeReceiptQuery(component, notes) {
    TNFeRecibo::Reset();
}

void TNFeRecibo::Reset() {
    TNFeReceiptQuery::Reset();
    ServiceStatus = stRecibo;
    ReceiptAnswer = std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe"));
}

bool TNFeRecibo::TratarResposta() {
    ReadReceiptAnswer();
    return cStat == 104;
}

} // namespace qv::nfe
