#include "nfe/issuing/NfeBuild.h"
#include "data/ShopParameters.h"
#include "nfe/issuing/NfeIssue.h"
#include "nfe/issuing/SalePayments.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/model/TimeZone.h"
#include "nfe/services/component/NotaFiscal.h"
#include "nfe/services/component/TQvNFe.h"
#include "platform/core/AppError.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"

namespace qv::nfe {
namespace {

const QString kSaida = QStringLiteral("1-SAÍDA");
const QString kDevolucao = IssuingFields::returnPurposeText();

void fillTransport(TNFe& n, const IssuingFields& f) {
    static const TqvModFrete kModes[] = {TqvModFrete::mfRemetente, TqvModFrete::mfDestinatario,
                                         TqvModFrete::mfTerceiros, TqvModFrete::mfSemFrete};
    if (f.cbfreteconta >= 0 && f.cbfreteconta < 4)
        n.transp.modFrete = kModes[f.cbfreteconta];
    TTransporta& t = n.transp.transporta;
    t.CNPJ_CPF = f.edcnpjcpftransp;
    t.xNome = f.edrazaotransp;
    t.IE = f.edietransp;
    t.xEnder = f.edendtransp;
    t.xMun = f.edcidadetransp;
    t.UF = f.eduftransp;
    n.transp.veicTransp.placa = f.edplaca;
    n.transp.veicTransp.UF = f.edufplaca;
    n.transp.veicTransp.RNTC = f.edcodantt;
    TVolCollectionItem& vol = n.transp.vol.Add();
    // Read as the window's fields refuse them (NfeIssue::volumesRefusal).
    if (!f.edqtdtransp.trimmed().isEmpty())
        vol.qVol = ReadTypedCount(QStringLiteral("Quantidade"), f.edqtdtransp);
    vol.esp = f.edespecietransp;
    vol.marca = f.edmarcatransp;
    vol.nVol = f.ednrtransp;
    vol.pesoL = Fixed4(ReadTypedWeightOr0(NfeIssue::netWeightField(), f.edpesoLtransp));
    vol.pesoB = Fixed4(ReadTypedWeightOr0(NfeIssue::grossWeightField(), f.edpesoBtransp));
}

// The invoice of the window's "Fatura" fields: its original value, the
// discount (none when left empty) and the net value it is billed for, each
// as typed; its duplicates the sale's titles or, without them, the window's
// single instalment of the net value. Returns the net value.
Fixed4 fillInvoice(TNFe& n, const IssuingFields& f) {
    const Fixed4 liquid(ReadTypedMoney(QStringLiteral("Valor Liquido"), f.edvlrliqfatura));
    n.cobr.fat.nFat = f.edNota;
    n.cobr.fat.vOrig = Fixed4(ReadTypedMoney(QStringLiteral("Valor Original"), f.edvlrfatura));
    n.cobr.fat.vDesc =
        Fixed4(ReadTypedMoneyOr0(QStringLiteral("Valor Desconto"), f.edvlrdescfatura));
    n.cobr.fat.vLiq = liquid;
    if (f.parcelas.isEmpty()) {
        TDupCollectionItem& dup = n.cobr.dup.Add();
        dup.nDup = Instalment::number(0);
        dup.vDup = liquid;
        dup.dVenc = QDateTime(NoteParts::dateOf(f.edvenctofatura), QTime(0, 0));
        return liquid;
    }
    Fixed4 billed;
    for (qsizetype i = 0; i < f.parcelas.size(); ++i) {
        TDupCollectionItem& dup = n.cobr.dup.Add();
        dup.nDup = Instalment::number(i);
        dup.vDup = f.parcelas[i].liquido;
        dup.dVenc = QDateTime(f.parcelas[i].vencto, QTime(0, 0));
        billed += dup.vDup;
    }
    if (billed != liquid)
        throw AppError(QStringLiteral("As parcelas da venda somam %1, e o \"Valor Liquido\" "
                                      "da fatura é %2.\nCorrija os valores: nada foi "
                                      "enviado.")
                           .arg(FormatMoney(billed.ToDouble()), FormatMoney(liquid.ToDouble())));
    return liquid;
}

// A sale's note is paid as the sale was: each kind its own payment of what
// it paid, and the titles its buyer owes billed as the note's duplicates.
void fillSalePayments(TNFe& n, const IssuingFields& f) {
    if (!f.parcelas.isEmpty())
        fillInvoice(n, f);
    SalePayments::declare(n, f.pagamentos);
}

// A note not made from a sale is paid as the window's "Pagamento" says.
void fillPayment(TNFe& n, const IssuingFields& f) {
    if (!f.pagamentos.isEmpty())
        return fillSalePayments(n, f);
    if (f.cbPagamento == QStringLiteral("0 - À vista")) {
        // Paid in cash: the whole note.
        TpagCollectionItem& pay = n.pag.Add();
        pay.tPag = TqvTPag::fpDinheiro;
        pay.vPag = n.total.ICMSTot.vNF;
    } else if (f.cbPagamento == IssuingFields::termPaymentText()) {
        const Fixed4 liquid = fillInvoice(n, f);
        TpagCollectionItem& pay = n.pag.Add();
        pay.tPag = TqvTPag::fpBoletoBancario;
        // The invoice's net value pays the note.
        pay.vPag = liquid;
    } else if (f.cbPagamento == QLatin1String("2 - Outros")) {
        // Nothing is paid for this note (a return, a transfer): no amount.
        TpagCollectionItem& pay = n.pag.Add();
        pay.tPag = TqvTPag::fpSemPagamento;
        pay.vPag = Fixed4();
    }
}

} // namespace

void NfeBuild::FormShow(Connection& connection, IssuingFields& f) {
    const ShopSettings shop = ShopParameters::read(connection);
    f.rbCRT = shop.CRT == QLatin1String("3") ? 0 : 1;
    if (f.isReturn()) {
        f.cbfinalidade = kDevolucao;
    } else {
        f.cbfinalidade = kSaida;
        f.edchaveNE.clear();
    }
}

NotaFiscal& NfeBuild::BuildNfe(Connection& connection, TQvNFe& component, const IssuingFields& f,
                               const BuildOptions& options) {
    NotaFiscal& note = NoteParts::appendNote(component, f, options);
    TNFe& n = note.Document;
    n.infRespTec.CNPJ = options.respTecCnpj;
    n.infRespTec.xContato = options.respTecContato;
    n.infRespTec.email = options.respTecEmail;
    n.infRespTec.fone = options.respTecFone;
    TIde& ide = n.ide;
    // The shop's day and time, whatever this machine's zone: the note, its
    // key, its register row and its DANFE all read this moment.
    const QDateTime now = ShopNow(f.edtEmitUF.trimmed());
    ide.dhEmi = ide.dhSaiEnt = ide.hSaiEnt = now;
    ide.tpNF = f.cbtipo == 0 ? TqvTpNF::tnEntrada : TqvTpNF::tnSaida;
    ide.tpEmis = TqvTipoEmissao::teNormal;
    ide.verProc = QStringLiteral("1.0.0.0");
    ide.finNFe = f.returnPurpose() ? TqvFinNFe::finDevolucao : TqvFinNFe::finNormal;
    ide.tpImp = TqvTipoImpressao::tiRetrato;
    ide.indFinal = f.cbIndIEDest == 2 ? TqvIndFinal::cfConsumidorFinal : TqvIndFinal::cfNao;
    ide.indPres = TqvIndPres::pcNao;
    if (f.isReturn())
        ide.NFref.Add().refNFe = OnlyDigits(f.edchaveNE);
    NoteParts::fillIssuer(n, f);

    n.dest.CNPJ_CPF = f.edtDestCNPJ;
    n.dest.IE = f.edtDestIE;
    n.dest.xNome = f.edtDestRazao;
    NoteParts::fillRecipientAddress(n.dest.enderDest, f);
    static const TqvIndIEDest kIndicators[] = {TqvIndIEDest::inContribuinte, TqvIndIEDest::inIsento,
                                               TqvIndIEDest::inNaoContribuinte};
    n.dest.indIEDest = kIndicators[qBound(0, f.cbIndIEDest, 2)];
    ide.idDest = f.edtDestUF == QLatin1String("EX") ? TqvIdDest::doExterior
                 : f.edtDestUF == f.edtEmitUF       ? TqvIdDest::doInterna
                                                    : TqvIdDest::doInterestadual;
    NoteParts::clearPlaces(n);
    NoteParts::fillItems(connection, n, f, false, true);
    NoteParts::fillTotals(n, f);
    fillTransport(n, f);
    fillPayment(n, f);
    NoteParts::checkPayments(n, f.pagamentos.isEmpty()
                                    ? QStringLiteral("\"Valor Liquido\" da fatura é")
                                    : QStringLiteral("as formas de pagamento da venda somam"));
    n.infAdic.infCpl = f.memoObs;
    n.infAdic.infAdFisco.clear();
    component.NotasFiscais.GenerateAllXml();
    return note;
}

} // namespace qv::nfe
