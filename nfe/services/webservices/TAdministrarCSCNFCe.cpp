/*
 * Fills the steps that the base web service's Execute calls for a CSC request: service name and
 * action, request XML from the caller's fields, and reading of the answer. The caller sets
 * raizCNPJ, indOp, idCsc and codigoCsc before Execute and reads CscAnswer after it; Reset replaces
 * the answer but keeps those four.
 */
#include "nfe/services/webservices/TAdministrarCSCNFCe.h"

#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/config/TConfiguracoesNFe.h"
#include "nfe/services/messages/TAdmCSCNFCe.h"

namespace qv::nfe {

TAdministrarCSCNFCe::TAdministrarCSCNFCe(TQvNFe& component) : TNFeWebService(component) {
    TAdministrarCSCNFCe::Reset();
}

void TAdministrarCSCNFCe::Reset() {
    TNFeWebService::Reset();
    ServiceStatus = stAdmCSC;
    Layout = TLayoutNFe::layAdministrarCSCNFCe;
    RequestFileTag = QStringLiteral("ped-csc");
    ResponseFileTag = QStringLiteral("csc");
    // A fresh reader, so no field of an earlier answer survives into ResultText when
    // TratarResposta fails early.
    CscAnswer = std::make_unique<TRetAdmCSCNFCe>();
}

void TAdministrarCSCNFCe::DefinirServicoEAction() {
    // For a document namespace N this gives N/wsdl/CscNFCe and the action
    // N/wsdl/CscNFCe/admCscNFCe.
    Servico = ServicePrefix() + QStringLiteral("CscNFCe");
    SoapAction = Servico + QStringLiteral("/admCscNFCe");
}

void TAdministrarCSCNFCe::DefinirDadosMsg() {
    TAdmCSCNFCe request;
    request.tpAmb = NFeSettings.WebServices().Ambiente;
    request.raizCNPJ = raizCNPJ;
    request.indOp = indOp;
    request.idCsc = idCsc;
    request.codigoCsc = codigoCsc;
    request.Versao = VersaoDados;
    ApplyWriterOptions(request.Gerador.Opcoes);
    request.WriteXml();
    DadosMsg = request.Gerador.ArquivoFormatoXML;
}

bool TAdministrarCSCNFCe::TratarResposta() {
    ReadAnswer({QStringLiteral("cscNFCeResult"), QStringLiteral("nfeResultMsg")});
    CscAnswer->Leitor.Arquivo = AnswerXml;
    ReadWhole(*CscAnswer);
    Msg = CscAnswer->xMotivo;
    // Success is cStat 150 to 153 inclusive; another code gives false without an exception, with
    // its reason in Msg.
    return CscAnswer->cStat >= 150 && CscAnswer->cStat <= 153;
}

QString TAdministrarCSCNFCe::ResultText() {
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nStatus Código: %3 \r\n"
                          "Status Descrição: %4 \r\n")
        .arg(CscAnswer->versao, TpAmbToText(CscAnswer->tpAmb), QString::number(CscAnswer->cStat),
             CscAnswer->xMotivo);
}

QString TAdministrarCSCNFCe::FailureText(const std::exception&) {
    return QStringLiteral(
        "WebService Administrar CSC da NFC-e:\r\n- Inativo ou Inoperante tente novamente.");
}

} // namespace qv::nfe
