/*
 * Writes a batch of events as one envEvento message. For each item WriteXml first builds and
 * stores the event's Id, then writes the evento group: the common fields, the type's details
 * inside detEvento, and the signature. Alerts from all events collect in the one Gerador, so a
 * single alert makes the result of the whole batch false.
 */
#include "nfe/services/messages/TEventoNFe.h"

#include "nfe/model/TextRoutines.h"
#include "nfe/services/messages/EventFields.h"
#include "nfe/services/messages/MessageFields.h"

namespace qv::nfe {

namespace {

const TMessageField<TEventoNFe> kBatchFields[] = {
    {"HP03", "idLote", fkInteger, 1, 15, 1, "Numero do Lote",
     [](const TEventoNFe& r) -> QVariant { return r.idLote; }},
};

// "ID", the event code, the key's digits and the sequence number (at least
// two digits): 54 characters for a well-formed event.
QString EventId(const TInfEvento& event) {
    // The lengths add up as 2 + 6 + 44 + 2 = 54; a sequence number of 1 gives "01".
    return QStringLiteral("ID") + event.EventTypeCode() + OnlyDigits(event.chNFe) +
           FillLeft(QString::number(event.nSeqEvento), 2);
}

} // namespace

bool TEventoNFe::WriteXml() {
    const QString ns = NFeNamespaceAttribute();
    OpenMessageRoot(Gerador, QStringLiteral("envEvento"), ns, Versao);
    WriteMessageFields(Gerador, *this, kBatchFields);
    for (int i = 0; i < Evento.Count(); ++i) {
        TInfEventoCollectionItem& item = Evento.ItemAt(i);
        TInfEvento& event = item.InfEvento;
        event.Id = EventId(event);
        Gerador.WriteGroup(RootGroupText(QStringLiteral("evento"), ns, Versao));
        Gerador.WriteGroup(QStringLiteral("infEvento Id=\"") + event.Id + QLatin1Char('"'));
        // An event type without a code leaves only 48 characters and raises this alert; writing
        // goes on regardless.
        if (event.Id.size() < 54)
            Gerador.AddAlert(QStringLiteral("HP07"), QStringLiteral("ID"),
                             QStringLiteral("ID de Evento inválido"));
        const TEventWriting writing{event, Versao, EventAuthorDocument(event)};
        WriteEventCommonFields(Gerador, writing);
        Gerador.WriteGroup(QStringLiteral("detEvento versao=\"") + Versao + QLatin1Char('"'));
        WriteEventDetail(Gerador, writing);
        Gerador.WriteGroup(QStringLiteral("/detEvento"));
        Gerador.WriteGroup(QStringLiteral("/infEvento"));
        // Placed after infEvento is closed, so the signature is its sibling within evento.
        AppendSignature(Gerador, item.signature);
        Gerador.WriteGroup(QStringLiteral("/evento"));
    }
    Gerador.WriteGroup(QStringLiteral("/envEvento"));
    return Gerador.ListaDeAlertas.isEmpty();
}

} // namespace qv::nfe
