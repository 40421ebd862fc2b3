#include "nfe/issuing/NfceBuild.h"
#include "nfe/issuing/SalePayments.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/TimeZone.h"
#include "nfe/services/component/NotaFiscal.h"
#include "nfe/services/component/TQvNFe.h"

namespace qv::nfe {
namespace {

// One payment per kind the sale was closed with, so that the payments add
// up to the note's total; a sale without closed rows pays the total in cash.
// The NFC-e bills no title: every kind is declared in its own form.
void fillPayments(Connection& connection, TNFe& n, const QString& vendaI) {
    SalePayments::declare(n, SalePayments::read(connection, vendaI));
    if (n.pag.Count() == 0) {
        TpagCollectionItem& pay = n.pag.Add();
        pay.tPag = TqvTPag::fpDinheiro;
        pay.vPag = n.total.ICMSTot.vNF;
    }
}

} // namespace

NotaFiscal& NfceBuild::BuildNfce(Connection& connection, TQvNFe& component, const IssuingFields& f,
                                 const BuildOptions& options) {
    NotaFiscal& note = NoteParts::appendNote(component, f, options);
    TNFe& n = note.Document;
    TIde& ide = n.ide;
    // The shop's day and time, whatever this machine's zone, as the NF-e's:
    // the note, its key, its folder, its record and its receipt all read
    // this moment.
    const QDateTime now = ShopNow(f.edtEmitUF.trimmed());
    ide.dhEmi = ide.dhSaiEnt = ide.hSaiEnt = now;
    ide.tpNF = TqvTpNF::tnSaida;
    ide.tpEmis = component.Configuracoes().Geral().FormaEmissao;
    ide.tpImp = TqvTipoImpressao::tiNFCe;
    ide.indFinal = TqvIndFinal::cfConsumidorFinal;
    ide.indPres = TqvIndPres::pcPresencial;
    NoteParts::fillIssuer(n, f);
    n.emit.IEST.clear();

    if (!f.edtDestRazao.isEmpty()) {
        n.dest.CNPJ_CPF = f.edtDestCNPJ;
        n.dest.xNome = f.edtDestRazao;
        NoteParts::fillRecipientAddress(n.dest.enderDest, f);
        n.dest.indIEDest = TqvIndIEDest::inNaoContribuinte;
    }
    if (!options.autXmlCnpj.isEmpty())
        n.autXML.Add().CNPJ_CPF = options.autXmlCnpj;
    NoteParts::clearPlaces(n);
    NoteParts::fillItems(connection, n, f, true, false);
    NoteParts::fillTotals(n, f);
    n.transp.modFrete = TqvModFrete::mfSemFrete;
    fillPayments(connection, n, f.lbvenda);
    NoteParts::checkPayments(n, QStringLiteral("as formas de pagamento da venda somam"));
    n.infAdic.infAdFisco.clear();
    n.infAdic.infCpl.clear();
    component.NotasFiscais.GenerateAllXml();
    return note;
}

} // namespace qv::nfe
