/*
 * Waits for a batch to be processed and hands the resulting protocols to the notes. Execute
 * repeats the inherited query for as long as TratarResposta reports the batch as pending, then
 * lets ApplyProtocols match protocols to notes by access key. Along the way cStat changes its
 * meaning, from the status of the batch to that of the first protocol.
 */
#include "nfe/services/webservices/TNFeRetRecepcao.h"

#include "nfe/model/DocumentChecks.h"
#include "nfe/services/component/ServiceWait.h"
#include "nfe/services/component/TQvIntegrador.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/config/TConfiguracoesNFe.h"

namespace qv::nfe {

TNFeRetRecepcao::TNFeRetRecepcao(TQvNFe& component, TNotasFiscais& notes)
    : TNFeReceiptQuery(component, notes) {
    TNFeRetRecepcao::Reset();
}

void TNFeRetRecepcao::Reset() {
    TNFeReceiptQuery::Reset();
    ServiceStatus = stRetRecepcao;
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
    // Replaced only after the loop above, which needs the keys of the old answer. During
    // construction there is no old answer and the loop is skipped.
    ReceiptAnswer = std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe"));
}

// Restores what the base class restores but does not set the status to 0, which would show the
// component as idle between two queries.
void TNFeRetRecepcao::Finish() {
    // The status stays with the polling loop.
    NFe().SSL().SSLType = SavedSSLType;
    HeaderTag = SavedHeaderTag;
}

// True means "ask again" here, not success: 105 says the batch is still being processed. Execute
// relies on this reading of the result.
bool TNFeRetRecepcao::TratarResposta() {
    ReadReceiptAnswer();
    return cStat == 105;
}

bool TNFeRetRecepcao::Execute() {
    NFe().SetStatus(stRetRecepcao);
    // The destructor puts the status back to 0 on every way out, also when a query throws.
    struct Idle {
        TQvNFe& nfe;
        ~Idle() { nfe.SetStatus(0); }
    } idle{NFe()};

    const TWebServicesConf& web = NFeSettings.WebServices();
    ServiceWait::Sleep(int(web.AguardarConsultaRet));
    // A configured interval below one second is raised to it: 200 becomes 1000 milliseconds.
    const int interval = int(qMax<quint32>(1000, web.IntervaloTentativas()));
    bool pending = TNFeReceiptQuery::Execute();
    // The first query is not counted as a retry, so Tentativas = 3 allows four queries.
    for (int retries = 0; pending && retries < web.Tentativas(); ++retries) {
        ServiceWait::Sleep(interval);
        pending = TNFeReceiptQuery::Execute();
    }
    // A batch still pending after the last retry ends here too, with no note touched.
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

    // Goes through the notes and not the protocols, so that a note the answer leaves out is
    // reported as well. One confirmed note is enough for a true result; the others are listed in
    // Msg, which then replaces the first protocol's reason.
    bool anyConfirmed = false;
    QString unconfirmed;
    for (int i = 0; i < NotasFiscais.Count(); ++i) {
        const NotaFiscal& note = NotasFiscais.NoteAt(i);
        if (note.IsConfirmed()) {
            anyConfirmed = true;
            continue;
        }
        const TProcNFe& answer = note.Document.procNFe;
        // A note the answer holds no protocol for has no status to show.
        if (answer.cStat == 0)
            unconfirmed += QStringLiteral("Nota %1: a SEFAZ não informou o resultado desta nota "
                                          "(o retorno não traz o protocolo dela).\r\n")
                               .arg(note.Document.ide.nNF);
        else
            unconfirmed += QString::number(note.Document.ide.nNF) + QStringLiteral("->") +
                           QString::number(answer.cStat) + QLatin1Char('-') + answer.xMotivo +
                           QStringLiteral("\r\n");
    }
    if (!unconfirmed.isEmpty())
        Msg = QStringLiteral("Nota(s) não confirmadas:\r\n") + unconfirmed;
    // Comes after Execute has tested the batch status. A batch at 104 whose first note got 100
    // leaves cStat at 100, while ReceiptAnswer keeps the 104.
    if (protocols.Count() > 0) {
        chNFe = protocols.ItemAt(0).chDFe;
        nProt = protocols.ItemAt(0).nProt;
        cStat = protocols.ItemAt(0).cStat;
    }
    return anyConfirmed;
}

QString TNFeRetRecepcao::ResultText() {
    return TNFeReceiptQuery::ResultText() + QStringLiteral("cMsg: ") +
           QString::number(ReceiptAnswer->cMsg) + QStringLiteral(" \r\nxMsg: ") +
           ReceiptAnswer->xMsg + QStringLiteral(" \r\n");
}

} // namespace qv::nfe
