/*
 * Holds the print options of the NF-e DANFE and of the NFC-e receipt as two sibling classes over
 * one report base, so neither sees the other's settings. Independent options are plain public
 * fields that can be changed at any moment; options that constrain each other are private and go
 * through setters. The small enums name single pieces of detail, and a std::set of them records
 * which pieces are selected. The text methods are const and take the note as an argument, so an
 * object holds settings and keeps no note in the members declared here.
 */
#pragma once

#include "nfe/issuing/danfe/TQvDFeDANFeReport.h"
#include "nfe/model/DFeSettingEnums.h"
#include "nfe/model/NFeCodes.h"

#include <set>

namespace qv::nfe {

// A forward declaration is enough because the type is used here just as a const reference; code
// that reads a payment's fields has to include the full definition.
class TpagCollectionItem;

// A std::set of these is sorted by enumerator value, so walking it follows the order below and not
// the order of insertion. Moving an entry changes that order, and inserting one in the middle
// shifts the number of each later entry.
enum class TDetVeiculo : int {
    dv_tpOp,
    dv_chassi,
    dv_cCor,
    dv_xCor,
    dv_pot,
    dv_cilin,
    dv_pesoL,
    dv_pesoB,
    dv_nSerie,
    dv_tpComb,
    dv_nMotor,
    dv_CMT,
    dv_dist,
    dv_anoMod,
    dv_anoFab,
    dv_tpPint,
    dv_tpVeic,
    dv_espVeic,
    dv_VIN,
    dv_condVeic,
    dv_cMod,
    dv_cCorDENATRAN,
    dv_lota,
    dv_tpRest,
};
enum class TDetMedicamento : int { dm_nLote, dm_qLote, dm_dFab, dm_dVal, dm_vPMC };
enum class TDetArmamento : int { da_tpArma, da_nSerie, da_nCano, da_descr };
enum class TDetCombustivel : int {
    dc_cProdANP,
    dc_CODIF,
    dc_qTemp,
    dc_UFCons,
    dc_CIDE,
    dc_qBCProd,
    dc_vAliqProd,
    dc_vCIDE,
};
enum class TDetRastro : int { dr_nLote, dr_qLote, dr_dFab, dr_dVal, dr_cAgreg };

// The options of the NF-e DANFE and the texts it builds from a note: an
// item's specific details, approximate taxes and discount, the referenced
// documents, the contingency sentences and the whole additional data.
class TQvNFeDANFEClass : public TQvDFeDANFeReport {
public:
    TImprimirUnidQtdeValor ImprimeValor = TImprimirUnidQtdeValor::iuComercial;
    bool ImprimeDescPorPercentual = false;
    bool ImprimeDetalhamentoEspecifico = true;
    TqvImprimeDescAcrescItem ImprimeDescAcrescItem = TqvImprimeDescAcrescItem::idaiSempre;
    TPosRecibo PosCanhoto = TPosRecibo::prCabecalho;
    TPosReciboLayout PosCanhotoLayout = TPosReciboLayout::prlPadrao;
    bool ExibeResumoCanhoto = true;
    QString TextoResumoCanhoto;
    bool ExibeCampoFatura = true;
    bool ExibeDadosISSQN = false;
    bool ExibeDadosDocReferenciados = true;
    // Seven of the 24 vehicle details are selected at the start. A newly added enumerator stays
    // unselected until it is listed here or inserted by the caller.
    std::set<TDetVeiculo> DetVeiculos{TDetVeiculo::dv_chassi, TDetVeiculo::dv_xCor,
                                      TDetVeiculo::dv_nSerie, TDetVeiculo::dv_tpComb,
                                      TDetVeiculo::dv_nMotor, TDetVeiculo::dv_anoMod,
                                      TDetVeiculo::dv_anoFab};
    // Unlike the vehicle set, this one and the three below start with all enumerators of their
    // enum, so extending one of those enums means extending its initializer as well to keep that
    // true.
    std::set<TDetMedicamento> DetMedicamentos{TDetMedicamento::dm_nLote, TDetMedicamento::dm_qLote,
                                              TDetMedicamento::dm_dFab, TDetMedicamento::dm_dVal,
                                              TDetMedicamento::dm_vPMC};
    std::set<TDetArmamento> DetArmamentos{TDetArmamento::da_tpArma, TDetArmamento::da_nSerie,
                                          TDetArmamento::da_nCano, TDetArmamento::da_descr};
    std::set<TDetCombustivel> DetCombustiveis{
        TDetCombustivel::dc_cProdANP,  TDetCombustivel::dc_CODIF, TDetCombustivel::dc_qTemp,
        TDetCombustivel::dc_UFCons,    TDetCombustivel::dc_CIDE,  TDetCombustivel::dc_qBCProd,
        TDetCombustivel::dc_vAliqProd, TDetCombustivel::dc_vCIDE};
    std::set<TDetRastro> DetRastros{TDetRastro::dr_nLote, TDetRastro::dr_qLote, TDetRastro::dr_dFab,
                                    TDetRastro::dr_dVal, TDetRastro::dr_cAgreg};
    bool ExpandirDadosAdicionaisAuto = false;
    TqvInformacoesDePagamento ExibeCampoDePagamento = TqvInformacoesDePagamento::eipNunca;

    // Setting order matters, since a new object starts at ptValorProdutos: choose ptPersonalizado
    // first and give the custom percentage second. In the reverse order a value such as 12.5 is
    // not kept.
    TqvPercentualTributos TributosPercentual() const { return tributosPercentual_; }
    // Anything but ptPersonalizado zeroes the custom percentage.
    void SetTributosPercentual(TqvPercentualTributos value);
    double TributosPercentualPersonalizado() const { return personalizado_; }
    // Kept only while TributosPercentual is ptPersonalizado.
    void SetTributosPercentualPersonalizado(double value);

    // The item methods receive the whole note plus an item number, so one printer object can serve
    // many notes in turn.
    QString TextoInfAdicionalItem(const TNFe& nfe, int item) const override;
    // This and the other virtual texts are the points where a derived printer can replace one
    // piece of wording without rewriting the rest.
    virtual QString TextoVeiculo(const TNFe& nfe, int item) const;
    virtual QString TextoMedicamentos(const TNFe& nfe, int item) const;
    virtual QString TextoArmamentos(const TNFe& nfe, int item) const;
    virtual QString TextoCombustivel(const TNFe& nfe, int item) const;
    virtual QString TextoRastros(const TNFe& nfe, int item) const;
    // The discount, or its percentage of the item's gross value.
    virtual double DescontoDoItem(double qCom, double vUnCom, double vDesc) const;
    virtual QString TextoDocsReferenciados(const TNFe& nfe) const;
    virtual QString TextoContingencia(const TNFe& nfe) const;
    virtual double PercentualTributos(double vNF, double vProd, double vTotTrib) const;
    virtual QString TextoTributosAprox(const TNFe& nfe, int item) const;

    bool ExibeDescontoItem(double amount) const;
    QString TextoProtocoloContingencia(const TNFe& nfe) const;
    QString TextoSuframa(const TNFe& nfe) const;
    QString TextoPagamentos(const TNFe& nfe) const;
    // Every additional text of the note, each ";" made a line break.
    QString DadosAdicionaisCompletos(const TNFe& nfe) const;

private:
    // These two belong together: a custom percentage other than 0 goes with ptPersonalizado alone.
    // The initial pair, ptValorProdutos and 0, already satisfies that, and writing either member
    // directly could break it.
    TqvPercentualTributos tributosPercentual_ = TqvPercentualTributos::ptValorProdutos;
    double personalizado_ = 0;
};

enum class TDescricaoPagamento : int { icaTipo, icaBandeira, icaAutorizacao };

// The options of the NFC-e receipt on roll paper and its payment lines.
class TQvNFeDANFCEClass : public TQvDFeDANFeReport {
public:
    int LarguraBobina = 302;
    bool ImprimeDescAcrescItem = true;
    bool ImprimeItens = true;
    bool ImprimeQRCodeLateral = false;
    bool ImprimeLogoLateral = false;
    int EspacoFinal = 38;
    // icaAutorizacao is left out by default, so a caller that wants it has to insert it; assigning
    // a new set instead drops the two defaults.
    std::set<TDescricaoPagamento> DescricaoPagamentos{TDescricaoPagamento::icaTipo,
                                                      TDescricaoPagamento::icaBandeira};
    Fixed4 TrocoInformado;
    bool ViaConsumidor = false;

    // Two flags describe three states: one line, two lines, or neither, which is how a new object
    // starts. Code that reads them has to handle neither being on, because turning one off is not
    // documented to turn the other on.
    bool ImprimeEmUmaLinha() const { return umaLinha_; }
    // On switches ImprimeEmDuasLinhas off.
    void SetImprimeEmUmaLinha(bool value);
    bool ImprimeEmDuasLinhas() const { return duasLinhas_; }
    // On switches ImprimeEmUmaLinha off.
    void SetImprimeEmDuasLinhas(bool value);

    virtual QString DescricaoPagamento(const TpagCollectionItem& payment) const;

private:
    // At most one of these may be true. Change them through the setters, since a direct write
    // would leave the other flag as it was.
    bool umaLinha_ = false;
    bool duasLinhas_ = false;
};

} // namespace qv::nfe
