#include "nfe/services/webservices/TNFeRetRecepcao.h"

#include "nfe/model/DocumentChecks.h"
#include "nfe/services/component/ServiceWait.h"
#include "nfe/services/component/TQvIntegrador.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/config/TConfiguracoesNFe.h"

namespace qv::nfe {

TNFeRetRecepcao::TNFeRetRecepcao(TQvNFe& component, TNotasFiscais& notes)
    : TNFeBatchService(component, notes) {
    TNFeRetRecepcao::Reset();
}

void TNFeRetRecepcao::Reset() {
    TNFeBatchService::Reset();
    ServiceStatus = stRetRecepcao;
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
    // The protocols of the previous answer leave the notes they matched.
    if (ReceiptAnswer) {
        for (int p = 0; p < ReceiptAnswer->ProtDFe.Count(); ++p) {
            NotaFiscal* note = NoteWithKey(ReceiptAnswer->ProtDFe.ItemAt(p).chDFe);
            if (!note)
                continue;
            TProcNFe& group = note->Document.procNFe;
            group.verAplic.clear();
            group.chNFe.clear();
            group.nProt.clear();
            group.digVal.clear();
            group.xMotivo.clear();
            group.xMsg.clear();
            group.dhRecbto = QDateTime();
            group.cStat = 0;
            group.cMsg = 0;
        }
    }
    ReceiptAnswer = std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe"));
}

void TNFeRetRecepcao::DefinirServicoEAction() {
    DefineBatchServiceAndAction(
        QStringLiteral("NfeRetRecepcao2"), QStringLiteral("NfeRetAutorizacao"),
        QStringLiteral("NFeRetAutorizacao4"), QStringLiteral("nfeRetAutorizacaoLote"));
}

void TNFeRetRecepcao::DefinirDadosMsg() {
    WriteReceiptRequest(ReceiptNumber());
}

void TNFeRetRecepcao::PrepareIntegrator() {
    TNFeBatchService::PrepareIntegrator();
    if (!HasIntegrator())
        return;
    NFe().Integrador()->SetParameter(QStringLiteral("versaoDados"),
                                     VersaoDFToText(NFeSettings.Geral().VersaoDF));
    SetIntegratorMethod(QStringLiteral("NfeRetAutorizacaoLote12"));
}

void TNFeRetRecepcao::Finish() {
    // The status stays with the polling loop.
    NFe().SSL().SSLType = SavedSSLType;
    HeaderTag = SavedHeaderTag;
}

bool TNFeRetRecepcao::TratarResposta() {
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
    return cStat == 105;
}

bool TNFeRetRecepcao::Execute() {
    NFe().SetStatus(stRetRecepcao);
    struct Idle {
        TQvNFe& nfe;
        ~Idle() { nfe.SetStatus(0); }
    } idle{NFe()};

    const TWebServicesConf& web = NFeSettings.WebServices();
    ServiceWait::Sleep(int(web.AguardarConsultaRet));
    const int interval = int(qMax<quint32>(1000, web.IntervaloTentativas()));
    bool pending = TNFeBatchService::Execute();
    for (int retries = 0; pending && retries < web.Tentativas(); ++retries) {
        ServiceWait::Sleep(interval);
        pending = TNFeBatchService::Execute();
    }
    if (cStat != 104)
        return false;
    return ApplyProtocols();
}

bool TNFeRetRecepcao::ApplyProtocols() {
    const TProtDFeCollection& protocols = ReceiptAnswer->ProtDFe;
    if (protocols.Count() > 0) {
        xMotivo = protocols.ItemAt(0).xMotivo;
        Msg = xMotivo;
    }
    for (int p = 0; p < protocols.Count(); ++p) {
        const TProtDFeCollectionItem& item = protocols.ItemAt(p);
        NotaFiscal* note = NoteWithKey(item.chDFe);
        if (!note)
            continue;
        Protocol protocol;
        protocol.tpAmb = item.tpAmb;
        protocol.verAplic = item.verAplic;
        protocol.chNFe = item.chDFe;
        protocol.dhRecbto = item.dhRecbto;
        protocol.nProt = item.nProt;
        protocol.digVal = item.digVal;
        protocol.cStat = item.cStat;
        protocol.xMotivo = item.xMotivo;
        protocol.cMsg = item.cMsg;
        protocol.xMsg = item.xMsg;
        protocol.Xml = item.XmlProt;
        ApplyProtocol(*note, protocol);
    }

    bool anyConfirmed = false;
    QString unconfirmed;
    for (int i = 0; i < NotasFiscais.Count(); ++i) {
        const NotaFiscal& note = NotasFiscais.NoteAt(i);
        if (note.IsConfirmed()) {
            anyConfirmed = true;
            continue;
        }
        unconfirmed += QString::number(note.Document.ide.nNF) + QStringLiteral("->") +
                       QString::number(note.Document.procNFe.cStat) + QLatin1Char('-') +
                       note.Document.procNFe.xMotivo + QStringLiteral("\r\n");
    }
    if (!unconfirmed.isEmpty())
        Msg = QStringLiteral("Nota(s) não confirmadas:\r\n") + unconfirmed;
    if (protocols.Count() > 0) {
        chNFe = protocols.ItemAt(0).chDFe;
        nProt = protocols.ItemAt(0).nProt;
        cStat = protocols.ItemAt(0).cStat;
    }
    return anyConfirmed;
}

QString TNFeRetRecepcao::ResultText() {
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\n"
                          "Recibo: %4 \r\nStatus Código: %5 \r\nStatus Descrição: %6 \r\n"
                          "UF: %7 \r\ncMsg: %8 \r\nxMsg: %9 \r\n")
        .arg(ReceiptAnswer->versao, TpAmbToText(ReceiptAnswer->tpAmb), ReceiptAnswer->verAplic,
             ReceiptAnswer->nRec, QString::number(ReceiptAnswer->cStat), ReceiptAnswer->xMotivo,
             UFCodeToUF(ReceiptAnswer->cUF), QString::number(ReceiptAnswer->cMsg),
             ReceiptAnswer->xMsg);
}

} // namespace qv::nfe
