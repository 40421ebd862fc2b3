#include "nfe/services/messages/TRetConsSitNFe.h"

#include "nfe/services/messages/MessageReader.h"

namespace qv::nfe {

namespace {

// Situations whose answer carries the note's protocol, and those that
// carry a cancellation record.
bool CarriesProtocol(int cStat) {
    switch (cStat) {
    case 100:
    case 101:
    case 104:
    case 110:
    case 150:
    case 151:
    case 155:
    case 301:
    case 302:
    case 303:
        return true;
    default:
        return false;
    }
}

bool CarriesCancellation(int cStat) {
    return cStat == 101 || cStat == 151 || cStat == 155;
}

} // namespace

bool TRetConsSitNFe::ReadXml() {
    return ReadGuarded([this] {
        MessageReader r(Leitor);
        if (!r.Group(1, "retConsSitNFe"))
            return false;
        // Fields the answer lacks are taken from its protNFe, the first
        // occurrence in the group.
        r.AnswerHead(versao, tpAmb, verAplic, cStat, xMotivo);
        nRec = r.Text("nRec");
        cUF = r.Int("cUF");
        dhRecbto = r.DateTime("dhRecbto");
        chNFe = r.Text("chNFe");

        if (CarriesProtocol(cStat) && r.Group(1, "protNFe")) {
            XmlProtNFe = r.CurrentGroup();
            if (r.Group(2, "infProt")) {
                protNFe.tpAmb = r.Ambiente();
                protNFe.verAplic = r.Text("verAplic");
                protNFe.chNFe = r.Text("chNFe");
                protNFe.dhRecbto = r.DateTime("dhRecbto");
                protNFe.nProt = r.Text("nProt");
                protNFe.digVal = r.Text("digVal");
                protNFe.cStat = r.Int("cStat");
                protNFe.xMotivo = r.Text("xMotivo");
                protNFe.cMsg = r.Int("cMsg");
                protNFe.xMsg = r.Text("xMsg");
            }
        }

        retCancNFe.cStat = 0;
        if (CarriesCancellation(cStat) && r.Group(1, "infCanc")) {
            retCancNFe.tpAmb = r.Ambiente();
            retCancNFe.verAplic = r.Text("verAplic");
            retCancNFe.cStat = r.Int("cStat");
            retCancNFe.xMotivo = r.Text("xMotivo");
            retCancNFe.cUF = r.Int("cUF");
            retCancNFe.chNFe = r.Text("chNFe");
            retCancNFe.dhRecbto = r.DateTime("dhRecbto");
            retCancNFe.nProt = r.Text("nProt");
        }

        procEventoNFe = std::make_unique<TRetEventoNFeCollection>();
        for (qsizetype cursor = 0; r.NextGroup(1, "procEventoNFe", cursor);) {
            // Each event is read by its own reader; one it cannot read still
            // keeps its text and what was read of it.
            TRetEventoNFe& event = procEventoNFe->AppendItem().RetEventoNFe;
            event.Leitor.Arquivo = r.CurrentGroup();
            event.Xml = r.CurrentGroup();
            event.ReadXml();
        }
        return true;
    });
}

} // namespace qv::nfe
