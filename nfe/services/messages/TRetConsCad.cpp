/*
 * Fills the record from the infCons group of a registry answer, then adds one InfCad item for each
 * infCad group. The answer's own fields are read before the loop, because each group found by
 * NextGroup becomes the one that later reads draw from. CNPJ and CPF pass through a helper that
 * restores leading zeros.
 */
#include "nfe/services/messages/TRetConsCad.h"

#include "nfe/model/TextRoutines.h"
#include "nfe/services/messages/MessageReader.h"

namespace qv::nfe {

namespace {

// A document read trimmed, and zero-filled to its width when it is shorter.
QString Document(MessageReader& r, const QString& tag, int width) {
    // The empty case is kept apart so that an empty document stays empty instead of becoming a row
    // of zeros. A CPF read as "1234567890" becomes "01234567890".
    const QString text = r.Text(tag).trimmed();
    return text.isEmpty() ? text : FillLeft(text, width);
}

} // namespace

bool TRetConsCad::ReadXml() {
    return ReadGuarded([this] {
        MessageReader r(Leitor);
        r.WholeText();
        // Read while the whole text is still current; after the next step the attribute would be
        // sought in infCons.
        versao = r.Attribute("versao");
        if (!r.Group(1, "infCons"))
            return false;
        // A field infCons lacks is taken from its first registration.
        CNPJ = Document(r, "CNPJ", 14);
        CPF = Document(r, "CPF", 11);
        verAplic = r.Text("verAplic");
        cStat = r.Int("cStat");
        xMotivo = r.Text("xMotivo");
        UF = r.Text("UF");
        IE = r.Text("IE");
        dhCons = r.DateTime("dhCons");
        cUF = r.Int("cUF");

        for (qsizetype cursor = 0; r.NextGroup(2, "infCad", cursor);) {
            TInfCadCollectionItem& item = InfCad.AppendItem();
            // The answer's own CNPJ and CPF are overwritten on each pass, so a registration whose
            // CNPJ reads as empty also empties the answer's CNPJ.
            CNPJ = Document(r, "CNPJ", 14);
            CPF = Document(r, "CPF", 11);
            item.CNPJ = CNPJ;
            item.CPF = CPF;
            item.IE = r.Text("IE");
            item.UF = r.Text("UF");
            item.cSit = r.Int("cSit");
            item.indCredNFe = r.Int("indCredNFe");
            item.indCredCTe = r.Int("indCredCTe");
            item.xNome = r.Text("xNome");
            item.xFant = r.Text("xFant");
            item.xRegApur = r.Text("xRegApur");
            item.CNAE = r.Int("CNAE");
            item.dIniAtiv = r.Date("dIniAtiv");
            item.dUltSit = r.Date("dUltSit");
            item.dBaixa = r.Date("dBaixa");
            item.IEUnica = r.Text("IEUnica");
            item.IEAtual = r.Text("IEAtual");
            item.xLgr = r.Text("xLgr");
            item.nro = r.Text("nro");
            item.xCpl = r.Text("xCpl");
            item.xBairro = r.Text("xBairro");
            item.cMun = r.Int("cMun");
            item.xMun = r.Text("xMun");
            item.CEP = r.Int("CEP");
        }
        if (InfCad.IsEmpty())
            InfCad.AppendItem();
        return true;
    });
}

} // namespace qv::nfe
