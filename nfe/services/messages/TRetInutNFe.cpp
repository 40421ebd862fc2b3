#include "nfe/services/messages/TRetInutNFe.h"

#include "nfe/services/messages/MessageReader.h"

namespace qv::nfe {

bool TRetInutNFe::ReadXml() {
    return ReadGuarded([this] {
        MessageReader r(Leitor);
        if (r.Group(1, "inutNFe"))
            Id = r.Attribute("Id");
        if (!r.Group(1, "retInutNFe") && !r.Group(1, "infInut"))
            return false;
        r.AnswerHead(versao, tpAmb, verAplic, cStat, xMotivo);
        cUF = r.Int("cUF");
        ano = r.Int("ano");
        CNPJ = r.Text("CNPJ");
        mod = r.Int("mod");
        serie = r.Int("serie");
        nNFIni = r.Int("nNFIni");
        nNFFin = r.Int("nNFFin");
        dhRecbto = r.DateTime("dhRecbto");
        nProt = r.Text("nProt");
        // In a processed file the first infInut is the request's; a bare
        // answer's own infInut has no justification.
        if (r.Group(1, "infInut"))
            xJust = r.Text("xJust");
        return true;
    });
}

} // namespace qv::nfe
