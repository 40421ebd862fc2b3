// The component's operations over its web services: the batch send, the
// protocol queries and the events.
#include "nfe/model/TextRoutines.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/webservices/TWebServices.h"

namespace qv::nfe {

// The operations below share this one container, so what a service holds after a call, such as
// cStat or Msg, lasts until that service is used again.
TWebServices& TQvNFe::WebServices() {
    if (!webServices_) {
        webServices_ = std::unique_ptr<TWebServices, void (*)(TWebServices*)>(
            new TWebServices(*this), [](TWebServices* services) { delete services; });
    }
    return *webServices_;
}

bool TQvNFe::SendBatch(int batchNumber, bool print, bool synchronous, bool compressed) {
    return SendBatch(QString::number(batchNumber), print, synchronous, compressed);
}

bool TQvNFe::SendBatch(const QString& batchNumber, bool print, bool synchronous, bool compressed) {
    TWebServices& services = WebServices();
    // Both services are reset before the checks, so even a refused batch leaves no results of an
    // earlier one behind.
    services.BatchService.Reset();
    services.ResultService.Reset();
    // After a failure the log handler marked handled, nothing more is done.
    if (NotasFiscais.Count() == 0) {
        RaiseError(QStringLiteral("ERRO: Nenhuma NF-e adicionada ao Lote"));
        return false;
    }
    if (NotasFiscais.Count() > 50) {
        RaiseError(
            QStringLiteral(
                "ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade "
                "atual: ") +
            QString::number(NotasFiscais.Count()));
        return false;
    }
    // Signing comes first so that validation sees the notes in the form in which they are sent.
    NotasFiscais.SignAllNotes();
    NotasFiscais.ValidateAllNotes();
    const bool result = services.RunBatch(batchNumber, synchronous, compressed);
    // Printing does not depend on result: each note is judged by its own cStat, so the confirmed
    // ones print even when the batch as a whole did not succeed.
    if (print && DANFE()) {
        for (int i = 0; i < NotasFiscais.Count(); ++i) {
            NotaFiscal& note = NotasFiscais.NoteAt(i);
            if (IsConfirmedStatus(note.Document.procNFe.cStat))
                note.Print();
        }
    }
    return result;
}

bool TQvNFe::QueryNoteStatus(const QString& accessKey, bool extractEvents) {
    if (NotasFiscais.Count() == 0 && accessKey.isEmpty()) {
        RaiseError(QStringLiteral("ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!"));
        return false;
    }
    TNFeConsulta& query = WebServices().QueryService;
    if (!accessKey.isEmpty()) {
        // Asking by key drops the loaded notes, so the query runs with none in the list.
        NotasFiscais.Clear();
        query.SetChave(accessKey);
        query.ExtractEvents = extractEvents;
        return query.Execute();
    }
    // A failed query with a non-zero cStat does not stop the loop, so true does not mean that
    // every note is authorised. All notes use the same query object, which ends up holding the
    // last one's answer.
    for (int i = 0; i < NotasFiscais.Count(); ++i) {
        query.SetChave(NotasFiscais.NoteAt(i).KeyDigits());
        query.ExtractEvents = extractEvents;
        // A failure the log handler marked handled ends the queries.
        if (!query.Execute() && !query.cStat)
            return false;
    }
    return true;
}

bool TQvNFe::SendEvents(int batchGroup) {
    const int count = EventoNFe.Evento.Count();
    if (count == 0) {
        RaiseError(QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
        return false;
    }
    if (count > 20) {
        RaiseError(QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de 20) "
                                  "excedido. Quantidade atual: ") +
                   QString::number(count));
        return false;
    }
    TWebServices& services = WebServices();
    services.EventService.idLote = batchGroup;
    for (int i = 0; i < count; ++i) {
        // A reference into EventoNFe: whatever is filled in below stays in the caller's events
        // after the call.
        TInfEvento& event = EventoNFe.Evento.ItemAt(i).InfEvento;
        if (event.nSeqEvento == 0)
            event.nSeqEvento = 1;
        event.tpAmb = Configuracoes().WebServices().Ambiente;
        // With no notes loaded there is nothing to complete from, so the event must bring its own
        // CNPJ, key and protocol.
        if (NotasFiscais.Count() == 0)
            continue;
        const QString keyDigits = OnlyDigits(event.chNFe);
        NotaFiscal* note = nullptr;
        if (keyDigits.isEmpty()) {
            // An event without a key is taken to be for the first loaded note.
            note = &NotasFiscais.NoteAt(0);
        } else {
            for (int n = 0; n < NotasFiscais.Count() && !note; ++n) {
                if (NotasFiscais.NoteAt(n).KeyDigits() == keyDigits)
                    note = &NotasFiscais.NoteAt(n);
            }
            // One unmatched key stops the whole batch before anything is sent, though earlier
            // events have already been completed.
            if (!note) {
                RaiseError(QStringLiteral("Não existe NFe com a chave [") + keyDigits +
                           QStringLiteral("] carregada"));
                return false;
            }
        }
        if (event.CNPJ.trimmed().isEmpty())
            event.CNPJ = note->Document.emit.CNPJ_CPF;
        // The key must be filled in before the protocol step, whose query uses it.
        if (keyDigits.isEmpty())
            event.chNFe = note->KeyDigits();
        // A cancellation needs the authorisation protocol. The event's own comes first, then the
        // one stored with the note, and only when both are blank is the service asked, at the cost
        // of one query per such event.
        if (event.tpEvento == TqvTpEvento::teCancelamento &&
            event.detEvento.nProt.trimmed().isEmpty()) {
            QString protocol = note->Document.procNFe.nProt.trimmed();
            if (protocol.isEmpty()) {
                TNFeConsulta& query = services.QueryService;
                query.SetChave(event.chNFe);
                if (!query.Execute()) {
                    RaiseError(query.Msg);
                    return false;
                }
                protocol = query.nProt;
            }
            event.detEvento.nProt = protocol;
        }
    }
    if (!services.EventService.Execute()) {
        // Reached only after every event was completed; the message comes from the service that
        // failed.
        RaiseError(services.EventService.Msg);
        return false;
    }
    return true;
}

} // namespace qv::nfe
