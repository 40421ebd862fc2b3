/*
 * Reads a retAdmCscNFCe answer from Leitor into the record: the root's own fields first, then one
 * item for each dadosCsc group found below it.
 */
#include "nfe/services/messages/TRetAdmCSCNFCe.h"

#include "nfe/services/messages/MessageReader.h"

namespace qv::nfe {

bool TRetAdmCSCNFCe::ReadXml() {
    return ReadGuarded([this] {
        MessageReader r(Leitor);
        r.WholeText();
        if (!r.Group(1, "retAdmCscNFCe"))
            return false;
        versao = r.Attribute("versao");
        tpAmb = r.Ambiente();
        indOp = ConvertedCode(TextToIndOp, r.Text("indOp"));
        cStat = r.Int("cStat");
        xMotivo = r.Text("xMotivo");
        for (qsizetype cursor = 0; r.NextGroup(2, "dadosCsc", cursor);) {
            TRetdadosCscCollectionItem& item = dadosCsc.AppendItem();
            item.idCsc = r.Int("idCsc");
            item.codigoCsc = r.Text("codigoCsc");
        }
        // Lets callers look at the first item without testing for an empty list; its idCsc is then
        // 0.
        if (dadosCsc.IsEmpty())
            dadosCsc.AppendItem();
        return true;
    });
}

} // namespace qv::nfe
