#include "nfe/issuing/NoteParts.h"
#include "nfe/issuing/IssuedItems.h"
#include "nfe/issuing/ItemIcms.h"
#include "nfe/model/AccessKey.h"
#include "nfe/model/StateCodes.h"
#include "nfe/model/TNFe.h"
#include "nfe/services/component/NotaFiscal.h"
#include "nfe/services/component/TQvNFe.h"
#include "platform/core/AppError.h"
#include "platform/core/ConversionError.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"

namespace qv::nfe {
namespace {

// The texts of one party's address edits.
struct AddressTexts {
    const QString &fone, &cep, &lgr, &nro, &cpl, &bairro, &codCidade, &cidade, &uf;
};

void fillAddress(TEndereco& a, const AddressTexts& t) {
    a.fone = t.fone;
    a.CEP = NoteParts::integerOrZero(t.cep);
    a.xLgr = t.lgr;
    a.nro = t.nro;
    a.xCpl = t.cpl;
    a.xBairro = t.bairro;
    a.cMun = NoteParts::integerOrZero(t.codCidade);
    a.xMun = t.cidade;
    a.UF = t.uf;
    a.cPais = 1058;
    a.xPais = QStringLiteral("BRASIL");
}

} // namespace

int NoteParts::integerOf(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError::notAnInteger(text);
    return value;
}

int NoteParts::integerOrZero(const QString& text) {
    return text.trimmed().isEmpty() ? 0 : integerOf(text);
}

QDate NoteParts::dateOf(const QString& text) {
    const QDate date = DateOfText(text.trimmed());
    if (!date.isValid())
        throw ConversionError::notADate(text);
    return date;
}

NotaFiscal& NoteParts::appendNote(TQvNFe& component, const IssuingFields& f,
                                  const BuildOptions& options) {
    const int mod = integerOf(f.edModelo);
    const int serie = integerOf(f.edSerie);
    const int nNF = integerOf(f.edNota);
    NotaFiscal& note = component.NotasFiscais.AppendNote();
    TNFe& n = note.Document;
    n.infNFe.versao = 4.0;
    n.ide.mod = mod;
    n.ide.serie = serie;
    n.ide.nNF = nNF;
    n.ide.cNF = options.numericCode ? options.numericCode(nNF) : NewNumericCode(nNF);
    n.ide.natOp = f.edNatureza;
    n.ide.tpAmb = component.Configuracoes().WebServices().Ambiente;
    n.ide.finNFe = TqvFinNFe::finNormal;
    return note;
}

void NoteParts::fillIssuer(TNFe& n, const IssuingFields& f) {
    n.ide.cUF = UFToCUF(f.edtEmitUF);
    n.ide.cMunFG = integerOrZero(f.edtEmitCodCidade);
    TEmit& e = n.emit;
    e.CNPJ_CPF = f.edtEmitCNPJ;
    e.IE = f.edtEmitIE;
    e.xNome = f.edtEmitRazao;
    e.xFant = f.edtEmitFantasia;
    e.CRT = f.rbCRT == 0   ? TqvCrt::crtRegimeNormal
            : f.rbCRT == 2 ? TqvCrt::crtSimplesExcessoReceita
                           : TqvCrt::crtSimplesNacional;
    fillAddress(e.enderEmit,
                {f.edtEmitFone, f.edtEmitCEP, f.edtEmitLogradouro, f.edtEmitNumero, f.edtEmitComp,
                 f.edtEmitBairro, f.edtEmitCodCidade, f.edtEmitCidade, f.edtEmitUF});
}

void NoteParts::fillRecipientAddress(TEndereco& a, const IssuingFields& f) {
    fillAddress(a,
                {f.edtDestFone, f.edtDestCEP, f.edtDestLogradouro, f.edtDestNumero, f.edtDestComp,
                 f.edtDestBairro, f.edtDestCodCidade, f.edtDestCidade, f.edtDestUF});
}

void NoteParts::fillItems(Connection& connection, TNFe& n, const IssuingFields& f, bool unitOfTotal,
                          bool withIpi) {
    const double rate = ReadTypedNumberOr0(QStringLiteral("Alíquota"), f.edAliquota);
    const QString crt = ItemIcms::crtOfIndex(f.rbCRT);
    const std::vector<IssuedItem> items = ReadIssuedItems(connection, f.lbvenda, f.lbtipo);
    bool ok = false;
    const TqvCstPis pis = TextToCstPis(ok, QStringLiteral("99"));
    const TqvCstCofins cofins = TextToCstCofins(ok, QStringLiteral("99"));
    const TqvCstIpi ipi = TextToCstIpi(ok, QStringLiteral("99"));
    Fixed4 vBC, vICMS;
    int number = 0;
    for (const IssuedItem& item : items) {
        if (unitOfTotal && item.qtd == 0.0)
            throw AppError(QStringLiteral("Quantidade zero no produto %1: a nota não pode ser "
                                          "montada.")
                               .arg(item.produto));
        TDetCollectionItem& d = n.det.Add();
        TProd& p = d.prod;
        p.nItem = ++number;
        p.cProd = QString::number(item.produto);
        p.cEAN = p.cEANTrib = QStringLiteral("SEM GTIN");
        p.xProd = item.nome;
        p.NCM = item.ncm;
        p.SetCFOP(f.edCfop);
        p.uCom = p.uTrib = item.undint;
        p.qCom = p.qTrib = Fixed4(item.qtd);
        p.vUnCom = p.vUnTrib = unitOfTotal ? item.vlrTotal / item.qtd : item.vlrUnit;
        p.vProd = Fixed4(item.vlrTotal);
        p.indTot = TqvIndTot::itSomaTotalNFe;
        const ItemIcms icms =
            ItemIcms::of({crt, rate, item.redicms, item.vlrTotal, item.baseicms, item.vlricms});
        icms.fill(d.imposto.ICMS);
        vBC += icms.vBC;
        vICMS += icms.vICMS;
        d.imposto.PIS.CST = pis;
        d.imposto.COFINS.CST = cofins;
        if (withIpi)
            d.imposto.IPI.CST = ipi;
    }
    n.total.ICMSTot.vBC = vBC;
    n.total.ICMSTot.vICMS = vICMS;
}

void NoteParts::fillTotals(TNFe& n, const IssuingFields& f) {
    n.total.ICMSTot.vProd =
        Fixed4(ReadTypedNumber(QStringLiteral("Valor Produtos"), f.edValorProdutos));
    n.total.ICMSTot.vNF = Fixed4(ReadTypedNumber(QStringLiteral("Valor Nota"), f.edValorNota));
}

void NoteParts::clearPlaces(TNFe& n) {
    n.retirada = TRetirada();
    n.entrega = TEntrega();
}

} // namespace qv::nfe
