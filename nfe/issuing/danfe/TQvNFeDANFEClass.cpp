/*
 * Builds the text blocks of the printed DANFE: the detail texts of each item, the approximate tax
 * texts and the additional data of the whole note. The item texts meet in TextoInfAdicionalItem
 * and the note texts in DadosAdicionaisCompletos, both by plain concatenation. That works because
 * each block returns an empty string when it has nothing to print and otherwise brings its own
 * separators. What gets printed depends on the public options and the Det* sets, which must be set
 * before the texts are asked for. The setters at the start and end keep dependent options
 * consistent with each other.
 */
#include "nfe/issuing/danfe/TQvNFeDANFEClass.h"

#include "nfe/issuing/danfe/DanfeFormats.h"
#include "nfe/model/AccessKey.h"
#include "nfe/model/NFeDescriptions.h"
#include "nfe/model/PrintDescriptions.h"
#include "nfe/model/StateCodes.h"
#include "nfe/model/TNFe.h"
#include "platform/locale/RegionalSettings.h"

namespace qv::nfe {

// The custom percentage exists only in ptPersonalizado mode. Leaving that mode clears it, so
// coming back later starts from 0 and not from the old value.
void TQvNFeDANFEClass::SetTributosPercentual(TqvPercentualTributos value) {
    tributosPercentual_ = value;
    if (value != TqvPercentualTributos::ptPersonalizado)
        personalizado_ = 0;
}

// The mode must be set first. A value given while another mode is active is stored as 0, so
// setting 12.5 and then switching to ptPersonalizado leaves 0.
void TQvNFeDANFEClass::SetTributosPercentualPersonalizado(double value) {
    personalizado_ = tributosPercentual_ == TqvPercentualTributos::ptPersonalizado ? value : 0;
}

// The tax text depends only on its own option, while the five product-specific blocks also need
// ImprimeDetalhamentoEspecifico. Blocks that do not apply to the item come back empty, so no test
// of the product kind is needed here.
QString TQvNFeDANFEClass::TextoInfAdicionalItem(const TNFe& nfe, int item) const {
    QString text =
        TQvDFeDANFeReport::TextoInfAdicionalItem(nfe, item) + TextoTributosAprox(nfe, item);
    if (ImprimeDetalhamentoEspecifico)
        text += TextoVeiculo(nfe, item) + TextoMedicamentos(nfe, item) + TextoRastros(nfe, item) +
                TextoArmamentos(nfe, item) + TextoCombustivel(nfe, item);
    return text;
}

namespace {

// Entries of a detail text, each followed by the separator; the text
// starts with the separator when it has any entry.
class Entries {
public:
    explicit Entries(const QString& sep) : sep_(sep) {}
    void add(const QString& entry) { text_ += entry + sep_; }
    // With ";" as separator, the entries A and B give ";A;B;". With no entry the result is empty,
    // so a block without data leaves no stray separator in the item's text.
    QString text() const { return text_.isEmpty() ? text_ : sep_ + text_; }

private:
    QString sep_;
    QString text_;
};

// Every item text checks this before indexing det, so a negative index or one past the end gives
// an empty text.
bool InRange(const TNFe& nfe, int item) {
    return item >= 0 && item < nfe.det.Count();
}

QString Decimals(double value, int places) {
    return BrazilianNumberText(value, DecimalMask(places));
}

// An invalid date gives an empty string, so the caller's label is printed with nothing after it.
// The format is read from the regional settings at each call.
QString ShortDate(const QDateTime& date) {
    return date.isValid() ? date.toString(RegionalSettings::current().shortDateFormat) : QString();
}

} // namespace

// The chassis number decides whether the item counts as a vehicle: without it nothing is printed,
// even if other fields are filled. Past that test only DetVeiculos chooses the entries, so a
// chosen field that is empty still prints its label. The print order is that of the tests below,
// not that of the set.
QString TQvNFeDANFEClass::TextoVeiculo(const TNFe& nfe, int item) const {
    if (!InRange(nfe, item))
        return QString();
    const TveicProd& v = nfe.det[item].prod.veicProd;
    if (v.chassi.isEmpty())
        return QString();
    Entries e(TextoSeparadorDetalhe());
    const auto has = [this](TDetVeiculo f) { return DetVeiculos.count(f) > 0; };
    using D = TDetVeiculo;
    if (has(D::dv_tpOp))
        e.add(QStringLiteral("TIPO DA OPERAÇÃO: ") + TpOpToDescription(v.tpOp));
    if (has(D::dv_chassi))
        e.add(QStringLiteral("CHASSI: ") + v.chassi);
    if (has(D::dv_cCor))
        e.add(QStringLiteral("CÓDIGO DA COR: ") + v.cCor);
    if (has(D::dv_xCor))
        e.add(QStringLiteral("NOME DA COR: ") + v.xCor);
    if (has(D::dv_pot))
        e.add(QStringLiteral("POTÊNCIA DO MOTOR: ") + v.pot);
    if (has(D::dv_cilin))
        e.add(QStringLiteral("CILINDRADAS: ") + v.cilin);
    if (has(D::dv_pesoL))
        e.add(QStringLiteral("PESO LÍQUIDO: ") + v.pesoL);
    if (has(D::dv_pesoB))
        e.add(QStringLiteral("PESO BRUTO: ") + v.pesoB);
    if (has(D::dv_nSerie))
        e.add(QStringLiteral("NÚMERO DE SÉRIE: ") + v.nSerie);
    if (has(D::dv_tpComb))
        e.add(QStringLiteral("COMBUSTÍVEL: ") + TpCombToDescription(v.tpComb));
    if (has(D::dv_nMotor))
        e.add(QStringLiteral("NÚMERO DO MOTOR: ") + v.nMotor);
    if (has(D::dv_CMT))
        e.add(QStringLiteral("CAP. MÁX. TRAÇÃO: ") + v.CMT);
    if (has(D::dv_dist))
        e.add(QStringLiteral("DISTÂNCIA ENTRE EIXOS: ") + v.dist);
    if (has(D::dv_anoMod))
        e.add(QStringLiteral("ANO DO MODELO: ") + QString::number(v.anoMod));
    if (has(D::dv_anoFab))
        e.add(QStringLiteral("ANO DE FABRICAÇÃO: ") + QString::number(v.anoFab));
    if (has(D::dv_tpPint))
        e.add(QStringLiteral("TIPO DE PINTURA: ") + v.tpPint);
    if (has(D::dv_tpVeic))
        e.add(QStringLiteral("TIPO DE VEÍCULO: ") + TpVeicToDescription(v.tpVeic));
    if (has(D::dv_espVeic))
        e.add(QStringLiteral("ESPÉCIE DO VEÍCULO: ") + EspVeicToDescription(v.espVeic));
    if (has(D::dv_VIN))
        e.add(QStringLiteral("VIN (CHASSI): ") + VinToDescription(v.VIN));
    if (has(D::dv_condVeic))
        e.add(QStringLiteral("CONDIÇÃO DO VEÍCULO: ") + CondVeicToDescription(v.condVeic));
    if (has(D::dv_cMod))
        e.add(QStringLiteral("CÓDIGO MARCA MODELO: ") + v.cMod);
    if (has(D::dv_cCorDENATRAN))
        e.add(QStringLiteral("CÓDIGO COR DENATRAN: ") + CorToDescription(v.cCorDENATRAN));
    if (has(D::dv_lota))
        e.add(QStringLiteral("CAPACIDADE MÁXIMA DE LOTAÇÃO: ") + QString::number(v.lota));
    if (has(D::dv_tpRest))
        e.add(QStringLiteral("RESTRIÇÃO: ") + TpRestToDescription(v.tpRest));
    return e.text();
}

// The layout version decides what an entry shows. From version 4 on it is the ANVISA code, printed
// whatever DetMedicamentos holds. Earlier versions print the batch, quantity and dates chosen in
// the set. In layout 4.00 the batch data belong to the rastro group, which TextoRastros prints.
QString TQvNFeDANFEClass::TextoMedicamentos(const TNFe& nfe, int item) const {
    if (!InRange(nfe, item))
        return QString();
    const auto& meds = nfe.det[item].prod.med;
    Entries e(TextoSeparadorDetalhe());
    const auto has = [this](TDetMedicamento f) { return DetMedicamentos.count(f) > 0; };
    const bool v400 = nfe.infNFe.GetVersao() >= 4;
    for (int i = 0; i < meds.Count(); ++i) {
        const TmedCollectionItem& m = meds[i];
        if (v400) {
            e.add(QStringLiteral("C.P. ANVISA ") + m.cProdANVISA);
        } else {
            if (has(TDetMedicamento::dm_nLote))
                e.add(QStringLiteral("LOTE: ") + m.nLote);
            if (has(TDetMedicamento::dm_qLote))
                e.add(QStringLiteral("QTD: ") + Decimals(m.qLote.ToDouble(), 3));
            if (has(TDetMedicamento::dm_dFab))
                e.add(QStringLiteral("FAB: ") + ShortDate(m.dFab));
            if (has(TDetMedicamento::dm_dVal))
                e.add(QStringLiteral("VAL: ") + ShortDate(m.dVal));
        }
        // The maximum price applies to both layouts. It needs the option and a value above zero,
        // so an unfilled price prints no label.
        if (has(TDetMedicamento::dm_vPMC) && m.vPMC > Fixed4(0))
            e.add(QStringLiteral("PMC: R$") + BrazilianNumberText(m.vPMC.ToDouble()));
    }
    return e.text();
}

// The entries of all weapons form one flat list. With type and serial number chosen, two weapons
// give type, serial, type, serial, so the order inside the loop is what keeps each weapon's data
// together.
QString TQvNFeDANFEClass::TextoArmamentos(const TNFe& nfe, int item) const {
    if (!InRange(nfe, item))
        return QString();
    const auto& arms = nfe.det[item].prod.arma;
    Entries e(TextoSeparadorDetalhe());
    const auto has = [this](TDetArmamento f) { return DetArmamentos.count(f) > 0; };
    for (int i = 0; i < arms.Count(); ++i) {
        const TarmaCollectionItem& a = arms[i];
        if (has(TDetArmamento::da_tpArma))
            e.add(QStringLiteral("TIPO DE ARMA: ") + TpArmaToDescription(a.tpArma));
        if (has(TDetArmamento::da_nSerie))
            e.add(QStringLiteral("No. SÉRIE ARMA: ") + a.nSerie);
        if (has(TDetArmamento::da_nCano))
            e.add(QStringLiteral("No. SÉRIE CANO: ") + a.nCano);
        if (has(TDetArmamento::da_descr))
            e.add(QStringLiteral("DESCRIÇÃO ARMA: ") + a.descr);
    }
    return e.text();
}

QString TQvNFeDANFEClass::TextoCombustivel(const TNFe& nfe, int item) const {
    if (!InRange(nfe, item))
        return QString();
    const TComb& c = nfe.det[item].prod.comb;
    // A product code of zero or less means the item carries no fuel data, and this drops the whole
    // block, including the CIDE and pump entries.
    if (c.cProdANP <= 0)
        return QString();
    Entries e(TextoSeparadorDetalhe());
    const auto has = [this](TDetCombustivel f) { return DetCombustiveis.count(f) > 0; };
    using D = TDetCombustivel;
    if (has(D::dc_cProdANP))
        e.add(QStringLiteral("CÓD. PRODUTO ANP: ") + QString::number(c.cProdANP));
    if (has(D::dc_CODIF) && !c.CODIF.isEmpty())
        e.add(QStringLiteral("AUTORIZAÇÃO/CODIF: ") + c.CODIF);
    if (has(D::dc_qTemp) && c.qTemp > Fixed4(0))
        e.add(QStringLiteral("QTD. FATURADA TEMP. AMBIENTE: ") + Decimals(c.qTemp.ToDouble(), 4));
    if (has(D::dc_UFCons))
        e.add(QStringLiteral("UF DE CONSUMO: ") + c.UFCons);
    // The taxed quantity stands for the whole CIDE group: when it is zero, the rate and the value
    // are left out too, even if chosen in DetCombustiveis.
    if (c.CIDE.qBCProd > Fixed4(0)) {
        if (has(D::dc_qBCProd))
            e.add(QStringLiteral("BASE DE CÁLCULO CIDE: ") +
                  Decimals(c.CIDE.qBCProd.ToDouble(), 4));
        if (has(D::dc_vAliqProd))
            e.add(QStringLiteral("ALÍQUOTA CIDE: ") + Decimals(c.CIDE.vAliqProd.ToDouble(), 4));
        if (has(D::dc_vCIDE))
            e.add(QStringLiteral("VALOR CIDE: ") + BrazilianNumberText(c.CIDE.vCIDE.ToDouble()));
    }
    const Tencerrante& enc = c.encerrante;
    // The pump readings do not depend on DetCombustiveis; a nozzle number above zero is enough.
    // The pump number is skipped when it is not filled, while the tank and both readings always
    // follow.
    if (enc.nBico > 0) {
        e.add(QStringLiteral("ENCERRANTE"));
        e.add(QStringLiteral("BICO: ") + QString::number(enc.nBico));
        if (enc.nBomba > 0)
            e.add(QStringLiteral("BOMBA: ") + QString::number(enc.nBomba));
        e.add(QStringLiteral("TANQUE: ") + QString::number(enc.nTanque));
        e.add(QStringLiteral("NO INÍCIO: ") + Decimals(enc.vEncIni.ToDouble(), 3));
        e.add(QStringLiteral("NO FINAL: ") + Decimals(enc.vEncFin.ToDouble(), 3));
    }
    return e.text();
}

// An empty DetRastros ends the method early, since no batch could add an entry. Otherwise the
// chosen fields of each batch are listed in batch order.
QString TQvNFeDANFEClass::TextoRastros(const TNFe& nfe, int item) const {
    if (!InRange(nfe, item) || DetRastros.empty())
        return QString();
    const auto& batches = nfe.det[item].prod.rastro;
    Entries e(TextoSeparadorDetalhe());
    const auto has = [this](TDetRastro f) { return DetRastros.count(f) > 0; };
    for (int i = 0; i < batches.Count(); ++i) {
        const TRastroCollectionItem& r = batches[i];
        if (has(TDetRastro::dr_nLote))
            e.add(QStringLiteral("LOTE: ") + r.nLote);
        if (has(TDetRastro::dr_qLote))
            e.add(QStringLiteral("QTD: ") + BrazilianNumberText(r.qLote.ToDouble()));
        if (has(TDetRastro::dr_dFab))
            e.add(QStringLiteral("FAB: ") + DateText(r.dFab));
        if (has(TDetRastro::dr_dVal))
            e.add(QStringLiteral("VAL: ") + DateText(r.dVal));
        // Unlike the other batch fields, the aggregation code also needs a value, so batches
        // without one print no bare label.
        if (has(TDetRastro::dr_cAgreg) && !r.cAgreg.isEmpty())
            e.add(QStringLiteral("C.AGREGAÇÃO: ") + r.cAgreg);
    }
    return e.text();
}

// Gives the item's approximate taxes as an amount and as a share of its value. With taxes of 15
// and products of 100 the share is 15%. In ptValorNF mode, freight of 20 and IPI of 5 raise the
// base to 125 and the share becomes 12%. The text starts with a separator but does not end with
// one, since the detail blocks that may follow start with their own.
QString TQvNFeDANFEClass::TextoTributosAprox(const TNFe& nfe, int item) const {
    if (!InRange(nfe, item) || !ExibeTotalTributosItem)
        return QString();
    const TDetCollectionItem& det = nfe.det[item];
    const double taxes = det.imposto.vTotTrib.ToDouble();
    if (taxes == 0)
        return QString();
    double base = det.prod.vProd.ToDouble();
    if (tributosPercentual_ == TqvPercentualTributos::ptValorNF)
        base += det.prod.vFrete.ToDouble() + det.prod.vOutro.ToDouble() + det.prod.vSeg.ToDouble() +
                det.imposto.IPI.vIPI.ToDouble() + det.imposto.ICMS.vICMSST.ToDouble();
    QString text = TextoSeparadorDetalhe() + QStringLiteral("Val Aprox Tributos: ") +
                   BrazilianNumberText(taxes);
    // A zero base would mean dividing by zero, so only the amount is printed then.
    if (base != 0)
        text +=
            QStringLiteral(" (") + BrazilianNumberText(taxes * 100 / base) + QStringLiteral("%)");
    return text;
}

// Returns either the amount or a percentage of the gross value, depending on
// ImprimeDescPorPercentual. For 2 units at 40 with a discount of 10, the result is 10 * 100 / 80 =
// 12.5. The caller must format the result to match the option.
double TQvNFeDANFEClass::DescontoDoItem(double qCom, double vUnCom, double vDesc) const {
    if (!ImprimeDescPorPercentual)
        return vDesc;
    // Requiring quantity and price above zero keeps the divisor from being zero; anything else
    // counts as no discount.
    if (qCom > 0 && vUnCom > 0 && vDesc > 0)
        return vDesc * 100 / (vUnCom * qCom);
    return 0;
}

bool TQvNFeDANFEClass::ExibeDescontoItem(double amount) const {
    switch (ImprimeDescAcrescItem) {
    case TqvImprimeDescAcrescItem::idaiSempre:
        return true;
    case TqvImprimeDescAcrescItem::idaiNunca:
        return false;
    case TqvImprimeDescAcrescItem::idaiComValor:
        return amount > 0;
    }
    // Reached only for a value the switch does not name; the discount is then shown.
    return true;
}

// The note's tax percentage in the chosen mode. Taxes of 30 on products of 100 and a note total of
// 120 give 30 in ptValorProdutos mode and 25 in ptValorNF mode. A base of zero or less gives 0. In
// ptPersonalizado mode the three arguments are ignored and the stored percentage is returned.
double TQvNFeDANFEClass::PercentualTributos(double vNF, double vProd, double vTotTrib) const {
    switch (tributosPercentual_) {
    case TqvPercentualTributos::ptValorProdutos:
        return vProd > 0 ? vTotTrib * 100 / vProd : 0;
    case TqvPercentualTributos::ptValorNF:
        return vNF > 0 ? vTotTrib * 100 / vNF : 0;
    case TqvPercentualTributos::ptPersonalizado:
        return personalizado_;
    }
    return 0;
}

QString TQvNFeDANFEClass::TextoDocsReferenciados(const TNFe& nfe) const {
    const auto& refs = nfe.ide.NFref;
    if (!ExibeDadosDocReferenciados || refs.Count() == 0)
        return QString();
    QString text;
    // Consecutive references of one kind share a single label. Two NF-e keys followed by a CT-e
    // key give "NFe Ref.:(key1), (key2), CTe Ref.:(key3)".
    const auto add = [&text](const QString& label, const QString& value) {
        if (text.isEmpty())
            text = label;
        else if (text.contains(label))
            text += QStringLiteral(", ");
        else
            text += QStringLiteral(", ") + label;
        text += QLatin1Char('(') + value + QLatin1Char(')');
    };
    for (int i = 0; i < refs.Count(); ++i) {
        const TNFrefCollectionItem& r = refs[i];
        if (!r.refNFe.isEmpty()) {
            // A refNFe key may belong to another kind of document, so the label comes from the
            // model inside the key: 59 is a CF-e SAT, 65 an NFC-e, and any other model is labelled
            // as NF-e.
            const QString model = AccessKeyModel(r.refNFe);
            const QString label = model == QLatin1String("59")   ? QStringLiteral("CFe-SAT Ref.:")
                                  : model == QLatin1String("65") ? QStringLiteral("NFCe Ref.:")
                                                                 : QStringLiteral("NFe Ref.:");
            add(label, FormatAccessKey(r.refNFe));
        }
        if (!r.refCTe.isEmpty())
            add(QStringLiteral("CTe Ref.:"), FormatAccessKey(r.refCTe));
        // A model without a text means there is no ECF reference. The other kinds are likewise
        // detected by one key field: the access key, the CNPJ or a number above zero.
        if (!EcfModelToText(r.refECF.mod).isEmpty())
            add(QStringLiteral("ECF Ref.:"), QStringLiteral("modelo: ") +
                                                 EcfModelToText(r.refECF.mod) +
                                                 QStringLiteral(" ECF: ") + r.refECF.nECF +
                                                 QStringLiteral(" COO: ") + r.refECF.nCOO);
        if (!r.refNF.CNPJ.isEmpty())
            add(QStringLiteral("NF Ref.:"),
                QStringLiteral("série: %1 número: %2 emit: %3 modelo: %4")
                    .arg(r.refNF.serie)
                    .arg(r.refNF.nNF)
                    .arg(FormatCnpjCpf(r.refNF.CNPJ))
                    .arg(r.refNF.mod));
        // The last arg call fills %3 to %6 in one pass, so a percent sign inside one of those
        // texts is not taken for a placeholder.
        if (r.refNFP.nNF > 0)
            add(QStringLiteral("NFP Ref.:"),
                QStringLiteral("série: %1 número: %2 modelo: %3 emit: %4 IE: %5 UF: %6")
                    .arg(r.refNFP.serie)
                    .arg(r.refNFP.nNF)
                    .arg(r.refNFP.mod, FormatCnpjCpf(r.refNFP.CNPJ_CPF), r.refNFP.IE,
                         CUFToUF(r.refNFP.cUF)));
    }
    // Here the separator closes the block, because the note texts are joined one after the other
    // and the next one must start apart from this one.
    return text.isEmpty() ? text : text + TextoSeparadorDetalhe();
}

// The semicolons in these texts are line breaks in waiting; DadosAdicionaisCompletos converts
// them. Any emission type other than teNormal and teDPEC, including one added later, gets the
// general contingency text.
QString TQvNFeDANFEClass::TextoContingencia(const TNFe& nfe) const {
    switch (nfe.ide.tpEmis) {
    case TqvTipoEmissao::teNormal:
        return QString();
    case TqvTipoEmissao::teDPEC: {
        // A missing start date or reason prints as a blank, so both labels keep their place in the
        // text.
        const QString start =
            nfe.ide.dhCont.isValid()
                ? nfe.ide.dhCont.toString(RegionalSettings::current().shortDateFormat +
                                          QLatin1Char(' ') +
                                          RegionalSettings::current().longTimeFormat)
                : QStringLiteral(" ");
        const QString reason = nfe.ide.xJust.isEmpty() ? QStringLiteral(" ") : nfe.ide.xJust;
        return QStringLiteral("DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA "
                              "RECEITA FEDERAL DO BRASIL;DATA/HORA INÍCIO: ") +
               start + QStringLiteral(";MOTIVO CONTINGÊNCIA: ") + reason + QLatin1Char(';');
    }
    default:
        return QStringLiteral(
            "DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS;");
    }
}

// Printed only for the two form-based emission types and only once the note has status 100,
// authorised. Until then there is no authorisation protocol to show.
QString TQvNFeDANFEClass::TextoProtocoloContingencia(const TNFe& nfe) const {
    const bool form = nfe.ide.tpEmis == TqvTipoEmissao::teContingencia ||
                      nfe.ide.tpEmis == TqvTipoEmissao::teFSDA;
    if (!form || nfe.procNFe.cStat != 100)
        return QString();
    return QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO: ") + nfe.procNFe.nProt +
           QLatin1Char(' ') + DateTimeText(ShopClock(nfe, nfe.procNFe.dhRecbto)) + QLatin1Char(';');
}

QString TQvNFeDANFEClass::TextoSuframa(const TNFe& nfe) const {
    if (nfe.dest.ISUF.isEmpty())
        return QString();
    return QStringLiteral("INSCRIÇÃO SUFRAMA: ") + nfe.dest.ISUF + QLatin1Char(';');
}

// The payments go into the additional data only when ExibeCampoDePagamento asks for them there.
// All of them share one pair of parentheses, separated by commas.
QString TQvNFeDANFEClass::TextoPagamentos(const TNFe& nfe) const {
    if (ExibeCampoDePagamento != TqvInformacoesDePagamento::eipAdicionais || nfe.pag.Count() == 0)
        return QString();
    QString text = QStringLiteral("Pagamento(s): (");
    for (int i = 0; i < nfe.pag.Count(); ++i) {
        const TpagCollectionItem& p = nfe.pag[i];
        if (i > 0)
            text += QStringLiteral(", ");
        text += TPagToDescription(p.tPag, p.xPag) + QStringLiteral(" R$") +
                BrazilianNumberText(p.vPag.ToDouble());
    }
    return text + QLatin1Char(')') + TextoSeparadorDetalhe();
}

// The order of the calls is the order on paper. Nothing is inserted between the blocks, so a new
// block must end with its own semicolon or separator, or it runs into the next one.
QString TQvNFeDANFEClass::DadosAdicionaisCompletos(const TNFe& nfe) const {
    QString text = TextoProtocoloContingencia(nfe) + TextoSuframa(nfe) + TextoPagamentos(nfe) +
                   TextoDocsReferenciados(nfe) + TextoInfAdFisco(nfe) + TextoObsFisco(nfe) +
                   TextoProcRef(nfe) + TextoObsCont(nfe) + TextoInfCpl(nfe) +
                   TextoContingencia(nfe);
    // This must come after the joining, so that it reaches every block. A semicolon inside the
    // note's own data, such as the contingency reason, becomes a line break as well.
    text.replace(QLatin1Char(';'), QStringLiteral("\r\n"));
    return text;
}

// The one-line and two-line layouts exclude each other, and the last one switched on wins.
// Switching one off does not switch the other on, so both can be off at once.
void TQvNFeDANFCEClass::SetImprimeEmUmaLinha(bool value) {
    umaLinha_ = value;
    if (value)
        duasLinhas_ = false;
}

void TQvNFeDANFCEClass::SetImprimeEmDuasLinhas(bool value) {
    duasLinhas_ = value;
    if (value)
        umaLinha_ = false;
}

// Joins the parts chosen in DescricaoPagamentos in a fixed order: type, brand, authorisation. A
// credit card payment with authorisation 123456 and all three chosen ends in "- Aut: 123456".
QString TQvNFeDANFCEClass::DescricaoPagamento(const TpagCollectionItem& payment) const {
    QString brand;
    QString authorisation;
    const bool card =
        payment.tPag == TqvTPag::fpCartaoCredito || payment.tPag == TqvTPag::fpCartaoDebito;
    // Brand and authorisation are filled only for credit or debit cards, and then only if the
    // payment was integrated or has an authorisation code. For other payments both stay empty,
    // even when chosen.
    if (card && (payment.tpIntegra == TqvTpIntegra::tiPagIntegrado || !payment.cAut.isEmpty())) {
        brand = TBandToDescription(payment.tBand);
        authorisation = QStringLiteral("- Aut: ") + payment.cAut;
    }
    QString text;
    if (DescricaoPagamentos.count(TDescricaoPagamento::icaTipo))
        text += TPagToDescription(payment.tPag, payment.xPag) + QLatin1Char(' ');
    if (DescricaoPagamentos.count(TDescricaoPagamento::icaBandeira))
        text += brand + QLatin1Char(' ');
    if (DescricaoPagamentos.count(TDescricaoPagamento::icaAutorizacao))
        text += authorisation;
    return text;
}

} // namespace qv::nfe
