/*
 * Reads a receipt answer: the head and receipt fields first, then, for a processed batch, one
 * ProtDFe item per protocol group. The document suffix completes the root, protocol and key tags:
 * "NFe" gives retConsReciNFe, protNFe and chNFe.
 */
#include "nfe/services/messages/TRetConsReciDFe.h"

#include "nfe/services/messages/MessageReader.h"

namespace qv::nfe {

bool TRetConsReciDFe::ReadXml() {
    return ReadGuarded([this] {
        MessageReader r(Leitor);
        r.WholeText();
        if (!r.Group(1, QStringLiteral("retConsReci") + m_documentSuffix))
            return false;
        r.AnswerHead(versao, tpAmb, verAplic, cStat, xMotivo);
        nRec = r.Text("nRec");
        cUF = r.Int("cUF");
        cMsg = r.Int("cMsg");
        xMsg = r.Text("xMsg");

        // Protocols only come with a processed batch: one still in
        // processing may carry some that are not final.
        if (cStat != 104)
            return true;
        const QString protocolTag = QStringLiteral("prot") + m_documentSuffix;
        const QString keyTag = QStringLiteral("ch") + m_documentSuffix;
        for (qsizetype cursor = 0; r.NextGroup(1, protocolTag, cursor);) {
            TProtDFeCollectionItem& item = ProtDFe.AppendItem();
            // Taken before infProt is selected, because the current group must still be the whole
            // protocol group.
            item.XmlProt = r.CurrentGroup();
            // A protocol without infProt does not stop the read: its item stays in the list with
            // only XmlProt filled and cStat 0.
            if (!r.Group(2, "infProt"))
                continue;
            item.Id = r.Attribute("Id");
            item.tpAmb = r.Ambiente();
            item.verAplic = r.Text("verAplic");
            item.chDFe = r.Text(keyTag);
            item.dhRecbto = r.DateTime("dhRecbto");
            item.nProt = r.Text("nProt");
            item.digVal = r.Text("digVal");
            item.cStat = r.Int("cStat");
            item.xMotivo = r.Text("xMotivo");
            item.cMsg = r.Int("cMsg");
            item.xMsg = r.Text("xMsg");
        }
        return true;
    });
}

} // namespace qv::nfe
