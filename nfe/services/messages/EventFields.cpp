/*
 * Writes the content of an event request from tables of field rows, where the order of the rows is
 * the order of the XML. The common fields come from one table; the details start with descEvento
 * and then follow the entry found for the event type: lead rows, own rows, and last a function for
 * what a flat table cannot express. The rows read a TEventWriting, so its author and version must
 * be filled in before either writer runs. EventAuthorDocument supplies the author digits, whose
 * length decides between the CNPJ and CPF elements.
 */
#include "nfe/services/messages/EventFields.h"

#include "nfe/model/AccessKey.h"
#include "nfe/model/DocumentChecks.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/services/messages/MessageFields.h"

namespace qv::nfe {

namespace {

using W = TEventWriting;
using Field = TMessageField<W>;
using E = TqvTpEvento;

const TDetEvento& Det(const W& w) {
    return w.event.detEvento;
}

// The CNPJ and CPF rows exclude each other by the length of author: 14 digits write CNPJ, 11 write
// CPF, and another length writes neither. A skipped row is not checked either, so the check digits
// are tested just for the element that was written.
const Field kCommon[] = {
    {"HP08", "cOrgao", fkInteger, 1, 2, 1, "Código do órgão de recepção do Evento",
     [](const W& w) -> QVariant { return w.event.OrgaoCode(); }},
    {"HP09", "tpAmb", fkText, 1, 1, 1, "Identificação do Ambiente",
     [](const W& w) -> QVariant { return TpAmbToText(w.event.tpAmb); }},
    {"HP10", "CNPJ", fkText, 14, 14, 1, "CNPJ(MF)", [](const W& w) -> QVariant { return w.author; },
     [](const W& w) { return w.author.size() == 14; },
     [](const W& w) { return CheckCnpj(w.author) ? nullptr : kInvalidContent; }},
    {"HP11", "CPF", fkText, 11, 11, 1, "CPF", [](const W& w) -> QVariant { return w.author; },
     [](const W& w) { return w.author.size() == 11; },
     [](const W& w) { return CheckCpf(w.author) ? nullptr : kInvalidContent; }},
    {"HP12", "chNFe", fkText, 44, 44, 1, "Chave do DFe",
     [](const W& w) -> QVariant { return w.event.chNFe; }, nullptr,
     [](const W& w) { return CheckAccessKey(w.event.chNFe) ? nullptr : "Chave de NFe inválida"; }},
    {"HP13", "dhEvento", fkText, 1, 50, 1, "Data e hora do evento",
     [](const W& w) -> QVariant {
         // Uses the code already written as cOrgao, so the offset follows the receiving body and
         // not the author's state.
         return ZonedXmlDateTime(w.event.dhEvento, w.event.OrgaoCode());
     }},
    {"HP14", "tpEvento", fkInteger, 6, 6, 1, "Tipo do evento",
     [](const W& w) -> QVariant { return w.event.EventTypeCode(); }},
    {"HP15", "nSeqEvento", fkInteger, 1, 2, 1, "Sequencial do evento",
     [](const W& w) -> QVariant { return w.event.nSeqEvento; }},
    {"HP16", "verEvento", fkText, 1, 4, 1, "Versão do evento",
     [](const W& w) -> QVariant { return w.versao; }},
};

// Kept out of the type tables because it precedes the details of every type, including those with
// no entry in kDetails.
const Field kDescription[] = {
    {"HP19", "descEvento", fkText, 4, 60, 1, "Descrição do evento",
     [](const W& w) -> QVariant { return w.event.EventTypeText(); }},
};

const Field kCorrectionLetter[] = {
    {"HP20", "xCorrecao", fkText, 15, 1000, 1, "Correção",
     [](const W& w) -> QVariant { return Det(w).xCorrecao; }},
    {"HP20a", "xCondUso", fkText, 1, 5000, 1, "Condição de uso",
     [](const W& w) -> QVariant { return Det(w).xCondUso(); }},
};

const Field kCancellation[] = {
    {"HP20", "nProt", fkText, 15, 15, 1, "Protocolo da NF-e",
     [](const W& w) -> QVariant { return Det(w).nProt; }},
    {"HP21", "xJust", fkText, 15, 255, 1, "Justificativa",
     [](const W& w) -> QVariant { return Det(w).xJust; }},
};

const Field kOperationNotPerformed[] = {
    {"HP21", "xJust", fkText, 15, 255, 1, "Justificativa",
     [](const W& w) -> QVariant { return Det(w).xJust; }},
};

// Lead rows shared by the types whose details begin by identifying the author. They stay a
// separate table so that a change here reaches all of those types together.
const Field kAuthor[] = {
    {"P20", "cOrgaoAutor", fkInteger, 1, 2, 1, "Código do órgão do autor",
     [](const W& w) -> QVariant { return Det(w).cOrgaoAutor; }},
    {"P21", "tpAutor", fkText, 1, 1, 1, "Tipo do autor",
     [](const W& w) -> QVariant { return TpAutorToText(Det(w).tpAutor); }},
    {"P22", "verAplic", fkText, 1, 20, 1, "Versão do aplicativo do autor",
     [](const W& w) -> QVariant { return Det(w).verAplic; }},
};

// dhEmi takes its offset from cOrgaoAutor, the author's state, while dhEvento uses the event's own
// body; the two can differ within one event.
const Field kEpec[] = {
    {"P23", "dhEmi", fkText, 1, 50, 1, "Data de emissão",
     [](const W& w) -> QVariant { return ZonedXmlDateTime(Det(w).dhEmi, Det(w).cOrgaoAutor); }},
    {"P24", "tpNF", fkText, 1, 1, 1, "Tipo de operação",
     [](const W& w) -> QVariant { return TpNFToText(Det(w).tpNF); }},
    {"P25", "IE", fkText, 2, 14, 1, "Inscrição estadual do emitente",
     [](const W& w) -> QVariant { return Det(w).IE; }},
};

// Either sign is enough. The UF comparison is case-sensitive, so "EX" counts as foreign and "ex"
// does not.
bool ForeignRecipient(const W& w) {
    return !Det(w).dest.idEstrangeiro.isEmpty() || Det(w).dest.UF == QLatin1String("EX");
}

QString RecipientDigits(const W& w) {
    return OnlyDigits(Det(w).dest.CNPJCPF);
}

// The access key holds state (2 digits), year and month (4) and issuer (14) before the model,
// which therefore starts at index 20: "55" is an NF-e and "65" an NFC-e. A key too short to reach
// the model gives a shorter text and counts as not an NF-e.
bool IsNFeKey(const W& w) {
    return OnlyDigits(w.event.chNFe).mid(20, 2) == QLatin1String("55");
}

// The three identification rows exclude each other: a foreign recipient takes idEstrangeiro,
// whatever CNPJCPF holds, and others take CPF or CNPJ by digit count. A recipient with UF "EX" and
// no idEstrangeiro still reaches the writer with an empty required field. Digits are extracted
// again in each callback, so punctuation in CNPJCPF does not disturb the lengths.
const Field kEpecRecipient[] = {
    {"P27", "UF", fkText, 2, 2, 1, "Sigla da UF do destinatário",
     [](const W& w) -> QVariant { return Det(w).dest.UF; }},
    {"P30", "idEstrangeiro", fkText, 5, 20, 1, "Identificação do destinatário estrangeiro",
     [](const W& w) -> QVariant { return Det(w).dest.idEstrangeiro; }, ForeignRecipient},
    {"P29", "CPF", fkText, 11, 11, 1, "CPF",
     [](const W& w) -> QVariant { return RecipientDigits(w); },
     [](const W& w) { return !ForeignRecipient(w) && RecipientDigits(w).size() == 11; },
     [](const W& w) { return CheckCpf(RecipientDigits(w)) ? nullptr : kInvalidContent; }},
    {"P28", "CNPJ", fkText, 14, 14, 1, "CNPJ(MF)",
     [](const W& w) -> QVariant { return RecipientDigits(w); },
     [](const W& w) { return !ForeignRecipient(w) && RecipientDigits(w).size() == 14; },
     [](const W& w) { return CheckCnpj(RecipientDigits(w)) ? nullptr : kInvalidContent; }},
};

// The row is marked required, so it has to be skipped when IE is empty; otherwise the writer would
// be handed an empty required field.
const Field kEpecRecipientIE[] = {
    {"P31", "IE", fkText, 2, 14, 1, "Inscrição estadual do destinatário",
     [](const W& w) -> QVariant { return Det(w).dest.IE; },
     [](const W& w) { return !Det(w).dest.IE.isEmpty(); }},
};

// The NF-e writes its values inside dest, with vST; the NFC-e after it, without.
const Field kEpecValues[] = {
    {"P32", "vNF", fkDecimal2, 1, 15, 1, "Valor Total do DF-e",
     [](const W& w) -> QVariant { return Det(w).vNF.ToDecimalText(); }},
    {"P33", "vICMS", fkDecimal2, 1, 15, 1, "Valor do ICMS",
     [](const W& w) -> QVariant { return Det(w).vICMS.ToDecimalText(); }},
    {"P34", "vST", fkDecimal2, 1, 15, 1, "Valor TOTAL Icms substituição Tributária",
     [](const W& w) -> QVariant { return Det(w).vST.ToDecimalText(); }, IsNFeKey},
};

// An NF-e gets its dest group even when the recipient is incomplete, because the totals are
// written inside it. Other models open dest only with a UF and an identification. For example, a
// model 65 key with UF "SP" and neither CNPJCPF nor idEstrangeiro writes just vNF and vICMS, since
// IsNFeKey also suppresses vST.
void WriteEpecRecipient(TGerador& g, const W& w) {
    const TDestinatario& dest = Det(w).dest;
    const bool nfe = IsNFeKey(w);
    const bool withDest =
        nfe || (!dest.UF.isEmpty() && (!dest.CNPJCPF.isEmpty() || !dest.idEstrangeiro.isEmpty()));
    if (withDest) {
        g.WriteGroup(QStringLiteral("dest"));
        WriteMessageFields(g, w, kEpecRecipient);
        if (nfe) {
            WriteMessageFields(g, w, kEpecRecipientIE);
            WriteMessageFields(g, w, kEpecValues);
        }
        g.WriteGroup(QStringLiteral("/dest"));
    }
    if (!nfe)
        WriteMessageFields(g, w, kEpecValues);
}

const Field kPeriodRequest[] = {
    {"P19", "nProt", fkText, 15, 15, 1, "Protocolo da NF-e",
     [](const W& w) -> QVariant { return Det(w).nProt; }},
};

// These rows read a single item instead of the whole event, which is why they cannot share a table
// with kPeriodRequest.
const TMessageField<TitemPedidoCollectionItem> kPeriodItem[] = {
    {"P22", "qtdeItem", fkDecimal2, 1, 15, 1, "***",
     [](const TitemPedidoCollectionItem& i) -> QVariant { return i.qtdeItem.ToDecimalText(); }},
};

void WritePeriodItems(TGerador& g, const W& w) {
    const TitemPedidoCollection& items = Det(w).itemPedido;
    for (int i = 0; i < items.Count(); ++i) {
        const TitemPedidoCollectionItem& item = items.ItemAt(i);
        // The attribute is part of the opening text only; the closing group must carry the bare
        // name. An empty list writes no itemPedido at all.
        g.WriteGroup(QStringLiteral("itemPedido numItem=\"%1\"").arg(item.numItem));
        WriteMessageFields(g, item, kPeriodItem);
        g.WriteGroup(QStringLiteral("/itemPedido"));
    }
}

const Field kPeriodCancellation[] = {
    {"P19", "idPedidoCancelado", fkText, 54, 54, 1, "Identificador do pedido cancelado",
     [](const W& w) -> QVariant { return Det(w).idPedidoCancelado; }},
    {"P20", "nProt", fkText, 15, 15, 1, "Protocolo da NF-e",
     [](const W& w) -> QVariant { return Det(w).nProt; }},
};

// Does not use kAuthor as its lead: tpAutor is the constant 1 here, whatever the event's own
// tpAutor holds, and the field codes differ.
const Field kSubstitution[] = {
    {"HP20", "cOrgaoAutor", fkInteger, 1, 2, 1, "Código do órgão do autor",
     [](const W& w) -> QVariant { return Det(w).cOrgaoAutor; }},
    {"HP21", "tpAutor", fkInteger, 1, 1, 1, "Tipo do autor",
     [](const W&) -> QVariant { return 1; }},
    {"HP22", "verAplic", fkText, 1, 20, 1, "Versão do aplicativo do autor",
     [](const W& w) -> QVariant { return Det(w).verAplic; }},
    {"HP23", "nProt", fkText, 15, 15, 1, "Protocolo da NF-e",
     [](const W& w) -> QVariant { return Det(w).nProt; }},
    {"HP30", "xJust", fkText, 15, 255, 1, "Justificativa",
     [](const W& w) -> QVariant { return Det(w).xJust; }},
    {"HP31", "chNFeRef", fkText, 44, 44, 1, "Chave do DFe",
     [](const W& w) -> QVariant { return Det(w).chNFeRef; }, nullptr,
     [](const W& w) {
         // Runs after the field is written, so a wrong key stays in the XML and is reported as an
         // alert. The event's own chNFe is checked separately in kCommon.
         return CheckAccessKey(Det(w).chNFeRef) ? nullptr : "Chave de NFe Refenciada inválida";
     }},
};

// Both date-times must be exactly 25 characters: 10 for the date, 1 for the "T", 8 for the time
// and 6 for the offset. The coordinates are the optional rows of this table.
const Field kDelivery[] = {
    {"P30", "dhEntrega", fkText, 25, 25, 1, "Data de emissão",
     [](const W& w) -> QVariant { return ZonedXmlDateTime(Det(w).dhEntrega, Det(w).cOrgaoAutor); }},
    {"P31", "nDoc", fkText, 2, 20, 1, "Documento do recebedor",
     [](const W& w) -> QVariant { return Det(w).nDoc; }},
    {"P32", "xNome", fkText, 2, 60, 1, "Nome do recebedor",
     [](const W& w) -> QVariant { return Det(w).xNome; }},
    {"P33", "latGPS", fkDecimal6, 1, 10, 0, "Latitude",
     [](const W& w) -> QVariant { return Det(w).latGPS; }},
    {"P34", "longGPS", fkDecimal6, 1, 11, 0, "Longitude",
     [](const W& w) -> QVariant { return Det(w).longGPS; }},
    {"P35", "hashComprovante", fkText, 28, 28, 1, "Hash do comprovante",
     [](const W& w) -> QVariant { return Det(w).hashComprovante; }},
    {"P36", "dhHashComprovante", fkText, 25, 25, 1, "Data de emissão",
     [](const W& w) -> QVariant {
         return ZonedXmlDateTime(Det(w).dhHashComprovante, Det(w).cOrgaoAutor);
     }},
};

const Field kDeliveryCancellation[] = {
    {"P23", "nProtEvento", fkText, 15, 15, 1, "Protocolo do evento",
     [](const W& w) -> QVariant { return Det(w).nProtEvento; }},
};

const Field kInterestedPartyAuthorisation[] = {
    {"P26", "tpAutorizacao", fkText, 1, 1, 1, "Tipo de autorização",
     [](const W& w) -> QVariant { return TpAutorizacaoToText(Det(w).tpAutorizacao); }},
    {"P27", "xCondUso", fkText, 1, 255, 1, "Condição de uso",
     [](const W&) -> QVariant {
         // Fixed legal wording, not taken from the event; it accompanies just the authorisation
         // value atPermite.
         return QStringLiteral(
             "O emitente ou destinatário da NF-e, declara que permite o transportador declarado "
             "no campo CNPJ/CPF deste evento a autorizar os transportadores subcontratados ou "
             "redespachados a terem acesso ao download da NF-e");
     },
     [](const W& w) { return Det(w).tpAutorizacao == TqvTpAutorizacao::atPermite; }},
};

// Writes the parties first and the authorisation fields after them. WriteEventDetail runs an
// entry's field table before its groups function, so placing kInterestedPartyAuthorisation in that
// table would put tpAutorizacao ahead of the autXML groups.
void WriteInterestedParties(TGerador& g, const W& w) {
    const TDetEvento::TautXMLCollection& parties = Det(w).autXML;
    for (int i = 0; i < parties.Count(); ++i) {
        g.WriteGroup(QStringLiteral("autXML"));
        g.WriteCnpjCpf(QStringLiteral("P24"), QStringLiteral("P25"), parties.ItemAt(i).CNPJCPF,
                       true, true);
        g.WriteGroup(QStringLiteral("/autXML"));
    }
    WriteMessageFields(g, w, kInterestedPartyAuthorisation);
}

// The details by event type: fields that lead, the type's own fields, then
// the groups and lists written by code. Types not listed write descEvento alone.
struct TEventDetail {
    TqvTpEvento type;
    std::span<const Field> lead;
    std::span<const Field> fields;
    // Null when the type's tables already hold all its fields.
    void (*groups)(TGerador&, const W&);
};

// The search stops at the first match, so a type must have a single entry. The spans point at the
// static tables above and copy nothing; types with the same layout, such as the two extension
// requests, share one table.
const TEventDetail kDetails[] = {
    {E::teCCe, {}, kCorrectionLetter, nullptr},
    {E::teCancelamento, {}, kCancellation, nullptr},
    {E::teManifDestOperNaoRealizada, {}, kOperationNotPerformed, nullptr},
    {E::teEPECNFe, kAuthor, kEpec, WriteEpecRecipient},
    {E::tePedProrrog1, {}, kPeriodRequest, WritePeriodItems},
    {E::tePedProrrog2, {}, kPeriodRequest, WritePeriodItems},
    {E::teCanPedProrrog1, {}, kPeriodCancellation, nullptr},
    {E::teCanPedProrrog2, {}, kPeriodCancellation, nullptr},
    {E::teCancelamentoPorSubstituicao, {}, kSubstitution, nullptr},
    {E::teComprEntregaNFe, kAuthor, kDelivery, nullptr},
    {E::teCancComprEntregaNFe, kAuthor, kDeliveryCancellation, nullptr},
    {E::teAtorInteressadoNFe, kAuthor, {}, WriteInterestedParties},
};

// These events are issued by the recipient, so the issuer's series in the key says nothing about
// their author.
bool IsRecipientManifestation(TqvTpEvento type) {
    return type == E::teManifDestConfirmacao || type == E::teManifDestCiencia ||
           type == E::teManifDestDesconhecimento || type == E::teManifDestOperNaoRealizada;
}

} // namespace

QString EventAuthorDocument(const TInfEvento& event) {
    QString document = OnlyDigits(event.CNPJ);
    // Tests the extracted digits, so a CNPJ holding nothing but punctuation also falls back to the
    // key.
    if (document.isEmpty())
        document = AccessKeyCnpjCpf(event.chNFe);
    const int series = AccessKeySeries(event.chNFe);
    // The key has 14 places for the issuer, so a CPF stands there behind three zeros. With series
    // 920, "00012345678901" becomes "12345678901" and is then written as CPF. A document that
    // already has 11 digits fails the length test and is left whole.
    if (document.size() == 14 && series >= 910 && series <= 969 &&
        !IsRecipientManifestation(event.tpEvento))
        document = document.mid(3);
    return document;
}

void WriteEventCommonFields(TGerador& gerador, const TEventWriting& writing) {
    WriteMessageFields(gerador, writing, kCommon);
}

// The caller opens and closes detEvento around this call. A type without an entry falls out of the
// loop with descEvento as its whole detail, and no alert is raised for it here.
void WriteEventDetail(TGerador& gerador, const TEventWriting& writing) {
    WriteMessageFields(gerador, writing, kDescription);
    for (const TEventDetail& detail : kDetails) {
        if (detail.type != writing.event.tpEvento)
            continue;
        WriteMessageFields(gerador, writing, detail.lead);
        WriteMessageFields(gerador, writing, detail.fields);
        if (detail.groups)
            detail.groups(gerador, writing);
        return;
    }
}

} // namespace qv::nfe
