/*
 * Reads an event request and the authority's answer from the same text into one object. ReadXml
 * runs ReadRequest and then ReadAnswer, each with its own reader starting from the whole text, so
 * neither depends on what the other selected. Within a stage, a group's own fields are read before
 * a nested group is selected, because the same tag names occur at several depths. Request values
 * go into InfEvento and signature, while each answered event becomes a new item of retEvento.
 */
#include "nfe/services/messages/TRetEventoNFe.h"

#include "nfe/model/NFeCodes.h"
#include "nfe/services/messages/MessageReader.h"

#include <cmath>

namespace qv::nfe {

QString EventVersionText(double version) {
    // Fixed rule, whatever the locale: the number rounded to two decimals,
    // trailing zeros and a bare point dropped.
    QString text = QString::number(std::round(version * 100) / 100, 'f', 2);
    // The loop stops at the point, so a whole number keeps its own zeros: 10 goes from "10.00" to
    // "10." and then to "10".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

bool TRetEventoNFe::ReadXml() {
    // Two independent stages: the request the text holds, then the answer.
    return ReadGuarded([this] {
        // The first result is stored so that both stages run. Joining the calls as ReadRequest()
        // || ReadAnswer() would skip the answer whenever a request is found.
        const bool request = ReadRequest();
        return ReadAnswer() || request;
    });
}

bool TRetEventoNFe::ReadRequest() {
    MessageReader r(Leitor);
    if (!r.Group(1, "evento"))
        return false;
    if (r.Group(2, "infEvento")) {
        InfEvento.Id = r.Attribute("Id");
        InfEvento.cOrgao = r.Int("cOrgao");
        InfEvento.tpAmb = r.Ambiente();
        InfEvento.CNPJ = r.CnpjCpf();
        InfEvento.chNFe = r.Text("chNFe");
        InfEvento.dhEvento = r.DateTime("dhEvento");
        InfEvento.tpEvento = ConvertedCode(TextToTpEvento, r.Text("tpEvento"));
        InfEvento.nSeqEvento = r.Int("nSeqEvento");
        // Going through a number makes different spellings equal: "1.0" and "1.00" both end as
        // "1".
        InfEvento.VersaoEvento = EventVersionText(r.Decimal(fkDecimal2, "verEvento"));

        if (r.Group(3, "detEvento")) {
            TDetEvento& det = InfEvento.detEvento;
            det.descEvento = r.Text("descEvento");
            det.xCorrecao = r.Text("xCorrecao");
            det.SetxCondUso(r.Text("xCondUso"));
            det.nProt = r.Text("nProt");
            det.xJust = r.Text("xJust");
            det.cOrgaoAutor = r.Int("cOrgaoAutor");
            det.tpAutor = ConvertedCode(TextToTpAutor, r.Text("tpAutor"));
            det.verAplic = r.Text("verAplic");
            det.dhEmi = r.DateTime("dhEmi");
            det.tpNF = ConvertedCode(TextToTpNF, r.Text("tpNF"));
            det.IE = r.Text("IE");
            det.dhEntrega = r.DateTime("dhEntrega");
            det.nDoc = r.Text("nDoc");
            det.xNome = r.Text("xNome");
            det.latGPS = r.Decimal(fkDecimal6, "latGPS");
            det.longGPS = r.Decimal(fkDecimal6, "longGPS");
            det.hashComprovante = r.Text("hashComprovante");
            det.dhHashComprovante = r.DateTime("dhHashComprovante");
            det.nProtEvento = r.Text("nProtEvento");
            det.tpAutorizacao = ConvertedCode(TextToTpAutorizacao, r.Text("tpAutorizacao"));

            // The values of an NF-e's EPEC stand inside dest; elsewhere they
            // are not read.
            if (r.Group(4, "dest")) {
                // With dest now current, IE is the recipient's; det.IE above was read while
                // detEvento was current.
                det.dest.UF = r.Text("UF");
                det.dest.CNPJCPF = r.CnpjCpf();
                det.dest.idEstrangeiro = r.Text("idEstrangeiro");
                det.dest.IE = r.Text("IE");
                det.vNF = r.Money("vNF");
                det.vICMS = r.Money("vICMS");
                det.vST = r.Money("vST");
            }
            // autXML is sought at the same level as dest, so it is looked for beside that group
            // and not inside it.
            for (qsizetype cursor = 0; r.NextGroup(4, "autXML", cursor);)
                det.autXML.AppendItem().CNPJCPF = r.CnpjCpf();
        }
    }
    if (r.Group(2, "Signature")) {
        signature.URI = r.Attribute("Reference URI=");
        signature.DigestValue = r.Text("DigestValue");
        signature.SignatureValue = r.Text("SignatureValue");
        signature.X509Certificate = r.Text("X509Certificate");
    }
    // An evento group alone is enough for true; when infEvento or Signature is absent, the members
    // it would fill keep their values.
    return true;
}

bool TRetEventoNFe::ReadAnswer() {
    MessageReader r(Leitor);
    // The batch root is tried first because a retEnvEvento holds retEvento groups of its own;
    // testing retEvento first would pick one event and lose the batch's head.
    if (!r.Group(1, "retEnvEvento") && !r.Group(1, "retEvento"))
        return false;
    // Each field is its first occurrence in the group: for a lone retEvento
    // these are the values of its infEvento.
    r.AnswerHead(versao, tpAmb, verAplic, cStat, xMotivo);
    idLote = r.Int("idLote");
    cOrgao = r.Int("cOrgao");

    // One loop serves both roots, although in a batch infEvento stands one group deeper, inside
    // its retEvento. Items are added to those already there, so reading twice with the same object
    // lists the events twice.
    for (qsizetype cursor = 0; r.NextGroup(2, "infEvento", cursor);) {
        TRetInfEvento& answer = retEvento.AppendItem().RetInfEvento;
        answer.Xml = r.CurrentGroup();
        answer.Id = r.Attribute("Id");
        answer.tpAmb = r.Ambiente();
        answer.verAplic = r.Text("verAplic");
        answer.cOrgao = r.Int("cOrgao");
        answer.cStat = r.Int("cStat");
        answer.xMotivo = r.Text("xMotivo");
        answer.chNFe = r.Text("chNFe");
        answer.tpEvento = ConvertedCode(TextToTpEvento, r.Text("tpEvento"));
        answer.xEvento = r.Text("xEvento");
        answer.nSeqEvento = r.Int("nSeqEvento");
        answer.CNPJDest = r.Text("CNPJDest");
        if (answer.CNPJDest.isEmpty())
            answer.CNPJDest = r.Text("CPFDest");
        answer.emailDest = r.Text("emailDest");
        answer.cOrgaoAutor = r.Int("cOrgaoAutor");
        answer.dhRegEvento = r.DateTime("dhRegEvento");
        answer.nProt = r.Text("nProt");
        // The inner walk needs its own cursor; sharing the outer one would lose the place among
        // the infEvento groups.
        for (qsizetype pending = 0; r.NextGroup(3, "chNFePend", pending);)
            answer.chNFePend.AppendItem().ChavePend = r.Text("chNFePend");
    }
    return true;
}

} // namespace qv::nfe
