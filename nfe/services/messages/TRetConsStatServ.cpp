/*
 * Reads a service-status answer into the object's fields, first looking for the root group under
 * its name plus the suffix given at construction; when that group is missing, no field is
 * assigned.
 */
#include "nfe/services/messages/TRetConsStatServ.h"

#include "nfe/services/messages/MessageReader.h"

namespace qv::nfe {

bool TRetConsStatServ::ReadXml() {
    return ReadGuarded([this] {
        MessageReader r(Leitor);
        r.WholeText();
        const QString root = QStringLiteral("retConsStatServ") + m_rootSuffix;
        if (!r.Group(1, root))
            return false;
        r.AnswerHead(versao, tpAmb, verAplic, cStat, xMotivo);
        cUF = r.Int("cUF");
        dhRecbto = r.DateTime("dhRecbto");
        tMed = r.Int("tMed");
        dhRetorno = r.DateTime("dhRetorno");
        xObs = r.Text("xObs");
        return true;
    });
}

} // namespace qv::nfe
