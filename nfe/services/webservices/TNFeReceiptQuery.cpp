/*
 * Asks the authority what became of a batch, identified by its receipt number, and copies the
 * answer into plain fields. The derived class supplies the number through QueriedReceipt and must
 * create ReceiptAnswer in its own Reset, because both the reading and the result text dereference
 * it.
 */
#include "nfe/services/webservices/TNFeReceiptQuery.h"

#include "nfe/model/DocumentChecks.h"
#include "nfe/services/component/TQvIntegrador.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/config/TConfiguracoesNFe.h"

namespace qv::nfe {

TNFeReceiptQuery::TNFeReceiptQuery(TQvNFe& component, TNotasFiscais& notes)
    : TNFeBatchService(component, notes) {}

// ReceiptAnswer is left alone here, so a derived Reset can still walk the previous answer before
// it puts a new one in its place.
void TNFeReceiptQuery::Reset() {
    TNFeBatchService::Reset();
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
}

void TNFeReceiptQuery::DefinirServicoEAction() {
    DefineBatchServiceAndAction(
        QStringLiteral("NfeRetRecepcao2"), QStringLiteral("NfeRetAutorizacao"),
        QStringLiteral("NFeRetAutorizacao4"), QStringLiteral("nfeRetAutorizacaoLote"));
}

void TNFeReceiptQuery::PrepareIntegrator() {
    PrepareIntegratorFor(QStringLiteral("NfeRetAutorizacaoLote12"));
}

void TNFeReceiptQuery::DefinirDadosMsg() {
    WriteReceiptRequest(QueriedReceipt());
}

void TNFeReceiptQuery::ReadReceiptAnswer() {
    // ReadAnswer throws when the text is not whole XML, so in that case the fields below keep
    // their earlier values.
    ReadAnswer({QStringLiteral("nfeRetAutorizacaoResult"),
                QStringLiteral("nfeRetAutorizacaoLoteResult"), QStringLiteral("nfeResultMsg"),
                QStringLiteral("nfeRetRecepcao2Result")});
    ReceiptAnswer->Leitor.Arquivo = AnswerXml;
    ReadWhole(*ReceiptAnswer);
    versao = ReceiptAnswer->versao;
    tpAmb = ReceiptAnswer->tpAmb;
    verAplic = ReceiptAnswer->verAplic;
    cStat = ReceiptAnswer->cStat;
    cUF = ReceiptAnswer->cUF;
    xMotivo = ReceiptAnswer->xMotivo;
    cMsg = ReceiptAnswer->cMsg;
    xMsg = ReceiptAnswer->xMsg;
    Msg = xMotivo;
}

// Reads from ReceiptAnswer and not from the fields: a derived class may overwrite cStat and
// xMotivo with those of a note, while this text reports the batch.
QString TNFeReceiptQuery::ResultText() {
    return QStringLiteral(
               "Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\n"
               "Recibo: %4 \r\nStatus Código: %5 \r\nStatus Descrição: %6 \r\nUF: %7 \r\n")
        .arg(ReceiptAnswer->versao, TpAmbToText(ReceiptAnswer->tpAmb), ReceiptAnswer->verAplic,
             ReceiptAnswer->nRec, QString::number(ReceiptAnswer->cStat), ReceiptAnswer->xMotivo,
             UFCodeToUF(ReceiptAnswer->cUF));
}

} // namespace qv::nfe
