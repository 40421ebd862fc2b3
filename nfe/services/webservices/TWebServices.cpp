/*
 * Builds the component's service objects and runs two jobs on them: sending a batch of notes and
 * fetching its result by receipt number, and voiding a range of numbers. Each job fills the
 * service's fields before Execute; when that fails, the service's Msg goes to the component's
 * RaiseError, and false is returned if that call comes back.
 */
#include "nfe/services/webservices/TWebServices.h"

#include "nfe/model/DocumentChecks.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/services/component/EQvNFeException.h"
#include "nfe/services/component/TQvNFe.h"

namespace qv::nfe {

TWebServices::TWebServices(TQvNFe& component)
    : Component(component), StatusService(component),
      BatchService(component, component.NotasFiscais),
      ResultService(component, component.NotasFiscais),
      ReceiptService(component, component.NotasFiscais),
      QueryService(component, component.NotasFiscais), VoidingService(component),
      TaxpayerService(component), EventService(component, component.EventoNFe),
      CscService(component), DistributionService(component), GenericSendService(component) {}

bool TWebServices::RunBatch(const QString& batchNumber, bool synchronous, bool compressed) {
    BatchService.Reset();
    ResultService.Reset();
    BatchService.SetBatchNumber(batchNumber);
    BatchService.Synchronous = synchronous;
    BatchService.Compressed = compressed;
    if (!BatchService.Execute()) {
        Component.RaiseError(BatchService.Msg);
        return false;
    }
    // A synchronous send is done here unless the answer has both status 103 and a receipt number;
    // with both, the result is still to be fetched, so it is polled as for an asynchronous send.
    if (synchronous && (BatchService.ReceiptNumber().isEmpty() || BatchService.cStat != 103))
        return true;
    ResultService.SetReceiptNumber(BatchService.ReceiptNumber());
    if (!ResultService.Execute()) {
        Component.RaiseError(ResultService.Msg);
        return false;
    }
    return true;
}

bool TWebServices::VoidNumberRange(const QString& cnpj, const QString& justification, int year,
                                   int model, int series, int firstNumber, int lastNumber) {
    const QString digits = OnlyDigits(cnpj);
    if (!CheckCnpjOrCpf(digits))
        throw EQvNFeException(QStringLiteral("CNPJ: ") + digits + QStringLiteral(", inválido."));
    VoidingService.CNPJ = digits;
    VoidingService.Modelo = model;
    VoidingService.Serie = series;
    VoidingService.Ano = year;
    VoidingService.NumeroInicial = firstNumber;
    VoidingService.NumeroFinal = lastNumber;
    // SetJustificativa can raise by itself, before anything is sent; a HandledFailure becomes
    // false, while other exceptions reach the caller.
    try {
        VoidingService.SetJustificativa(justification);
    } catch (const TDFeWebService::HandledFailure&) {
        return false;
    }
    if (!VoidingService.Execute()) {
        Component.RaiseError(VoidingService.Msg);
        return false;
    }
    return true;
}

} // namespace qv::nfe
