#include "nfe/services/webservices/TNFeRecibo.h"

#include "nfe/model/DocumentChecks.h"
#include "nfe/services/component/TQvIntegrador.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/config/TConfiguracoesNFe.h"

namespace qv::nfe {

TNFeRecibo::TNFeRecibo(TQvNFe& component, TNotasFiscais& notes)
    : TNFeBatchService(component, notes) {
    TNFeRecibo::Reset();
}

void TNFeRecibo::Reset() {
    TNFeBatchService::Reset();
    ServiceStatus = stRecibo;
    Layout = TLayoutNFe::layNfeRetRecepcao;
    RequestFileTag = QStringLiteral("ped-rec");
    ResponseFileTag = QStringLiteral("pro-rec");
    verAplic.clear();
    xMotivo.clear();
    versao.clear();
    xMsg.clear();
    cStat = 0;
    cMsg = 0;
    tpAmb = NFeSettings.WebServices().Ambiente;
    cUF = NFeSettings.WebServices().UFCodigo();
    ReceiptAnswer = std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe"));
}

void TNFeRecibo::DefinirServicoEAction() {
    DefineBatchServiceAndAction(
        QStringLiteral("NfeRetRecepcao2"), QStringLiteral("NfeRetAutorizacao"),
        QStringLiteral("NFeRetAutorizacao4"), QStringLiteral("nfeRetAutorizacaoLote"));
}

void TNFeRecibo::DefinirDadosMsg() {
    WriteReceiptRequest(ReceiptNumber.trimmed());
}

void TNFeRecibo::PrepareIntegrator() {
    TNFeBatchService::PrepareIntegrator();
    if (!HasIntegrator())
        return;
    NFe().Integrador()->SetParameter(QStringLiteral("versaoDados"),
                                     VersaoDFToText(NFeSettings.Geral().VersaoDF));
    SetIntegratorMethod(QStringLiteral("NfeRetAutorizacaoLote12"));
}

bool TNFeRecibo::TratarResposta() {
    AnswerXml = ExtractElementContent(RawResponse, {QStringLiteral("nfeRetAutorizacaoResult"),
                                                    QStringLiteral("nfeRetAutorizacaoLoteResult"),
                                                    QStringLiteral("nfeResultMsg"),
                                                    QStringLiteral("nfeRetRecepcao2Result")});
    RequireAnswer();
    AnswerXml = DecodeAnswerText(AnswerXml);
    ReceiptAnswer->Leitor.Arquivo = AnswerXml;
    ReceiptAnswer->ReadXml();
    versao = ReceiptAnswer->versao;
    tpAmb = ReceiptAnswer->tpAmb;
    verAplic = ReceiptAnswer->verAplic;
    cStat = ReceiptAnswer->cStat;
    cUF = ReceiptAnswer->cUF;
    xMotivo = ReceiptAnswer->xMotivo;
    cMsg = ReceiptAnswer->cMsg;
    xMsg = ReceiptAnswer->xMsg;
    Msg = xMotivo;
    return cStat == 104;
}

QString TNFeRecibo::ResultText() {
    return QStringLiteral(
               "Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\n"
               "Recibo: %4 \r\nStatus Código: %5 \r\nStatus Descrição: %6 \r\nUF: %7 \r\n")
        .arg(ReceiptAnswer->versao, TpAmbToText(ReceiptAnswer->tpAmb), ReceiptAnswer->verAplic,
             ReceiptAnswer->nRec, QString::number(ReceiptAnswer->cStat), ReceiptAnswer->xMotivo,
             UFCodeToUF(ReceiptAnswer->cUF));
}

} // namespace qv::nfe
