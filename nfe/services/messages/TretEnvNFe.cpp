#include "nfe/services/messages/TretEnvNFe.h"

#include "nfe/services/messages/MessageReader.h"

namespace qv::nfe {

bool TretEnvNFe::ReadXml() {
    return ReadGuarded([this] {
        MessageReader r(Leitor);
        r.WholeText();
        if (!r.Group(1, "retEnviNFe"))
            return false;
        // Each field is its first occurrence in the answer: the receipt's
        // fields are found inside infRec without cutting it out.
        r.AnswerHead(versao, tpAmb, verAplic, cStat, xMotivo);
        cUF = r.Int("cUF");
        infRec.nRec = r.Text("nRec");
        infRec.dhRecbto = r.DateTime("dhRecbto");
        infRec.tMed = r.Int("tMed");
        return true;
    });
}

} // namespace qv::nfe
