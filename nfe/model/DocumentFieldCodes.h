/*
 * Names the coded values of an electronic invoice's fields as scoped enums and declares, for each
 * enum, one routine that writes the code and one that reads it. Enumerators take their ordinals
 * from 0, and these often differ from the code in the document, so a value has to go through its
 * pair of routines and not through a cast. The text beside each enum lists the codes in enumerator
 * order. A reader's fallback is itself an ordinary value, so only ok tells an unknown text from a
 * real match.
 */
#pragma once

// Coded fields of the identification group, the parties, the referenced
// coupons, the items and import declarations, the process references and the
// payment groups. Writing (XxxToText) never fails and gives the empty text for
// a value no pair carries; reading (TextToXxx) reports through ok and gives
// the value of the table's first pair when the text is unknown.

#include <QString>

namespace qv::nfe {

// ---- identification and service messages --------------------------------

enum class TqvIndPag : int { ipVista, ipPrazo, ipOutras, ipNenhum }; // "0" "1" "2" ""
enum class TqvTipoImpressao : int {
    tiSemGeracao,
    tiRetrato,
    tiPaisagem,
    tiSimplificado,
    tiNFCe,
    tiMsgEletronica, // "0".."5"
};
// The ordinal is one below the code: teNormal is 0 but is written "1", and teOffLine is 8 but is
// written "9".
enum class TqvTipoEmissao : int {
    teNormal,
    teContingencia,
    teSCAN,
    teDPEC,
    teFSDA,
    teSVCAN,
    teSVCRS,
    teSVCSP,
    teOffLine, // "1".."9"
};
// taProducao has ordinal 0, so a zero-initialised value already means production and cannot serve
// as "not set".
enum class TqvTipoAmbiente : int { taProducao, taHomologacao }; // "1" "2"
enum class TqvProcEmi : int {
    peAplicativoContribuinte,
    peAvulsaFisco,
    peAvulsaContribuinte,
    peContribuinteAplicativoFisco, // "0".."3"
};
enum class TqvTpNF : int { tnEntrada, tnSaida };                       // "0" "1"
enum class TqvIdDest : int { doInterna, doInterestadual, doExterior }; // "1" "2" "3"
enum class TqvIndFinal : int { cfNao, cfConsumidorFinal };             // "0" "1"
// Ordinal and code agree up to 5 and then part: pcOutros has ordinal 6 but code "9".
enum class TqvIndPres : int {
    pcNao,
    pcPresencial,
    pcInternet,
    pcTeleatendimento,
    pcEntregaDomicilio,
    pcPresencialForaEstabelecimento,
    pcOutros, // "0".."5" "9"
};
// The empty code has a value of its own with ordinal 0, so a zero-initialised field stands for "no
// model" and is written as empty text.
enum class TqvModECF : int {
    ECFModRefVazio,
    ECFModRef2B,
    ECFModRef2C,
    ECFModRef2D
}; // "" "2B" "2C" "2D"

QString IndPagToText(TqvIndPag value);
TqvIndPag TextToIndPag(bool& ok, const QString& text);
QString TpImpToText(TqvTipoImpressao value);
TqvTipoImpressao TextToTpImp(bool& ok, const QString& text);
QString TpEmisToText(TqvTipoEmissao value);
TqvTipoEmissao TextToTpEmis(bool& ok, const QString& text);
QString TpAmbToText(TqvTipoAmbiente value);
TqvTipoAmbiente TextToTpAmb(bool& ok, const QString& text);
QString ProcEmiToText(TqvProcEmi value);
TqvProcEmi TextToProcEmi(bool& ok, const QString& text);
QString TpNFToText(TqvTpNF value);
TqvTpNF TextToTpNF(bool& ok, const QString& text);
QString IdDestToText(TqvIdDest value);
TqvIdDest TextToIdDest(bool& ok, const QString& text);
QString IndFinalToText(TqvIndFinal value);
TqvIndFinal TextToIndFinal(bool& ok, const QString& text);
QString IndPresToText(TqvIndPres value);
TqvIndPres TextToIndPres(bool& ok, const QString& text);
QString EcfModelToText(TqvModECF value);
TqvModECF TextToEcfModel(bool& ok, const QString& text);

// ---- issuer and recipient -------------------------------------------------

// Tax regime. crtSimplesNacional is the one regime that uses CSOSN codes;
// the empty code reads as crtRegimeNormal.
enum class TqvCrt : int {
    crtSimplesNacional,
    crtSimplesExcessoReceita,
    crtRegimeNormal,
    crtMEI, // "1" "2" "3" "4"
};
// The codes jump after the second value: inNaoContribuinte has ordinal 2 but code "9".
enum class TqvIndIEDest : int { inContribuinte, inIsento, inNaoContribuinte }; // "1" "2" "9"

QString CrtToText(TqvCrt value);
TqvCrt TextToCrt(bool& ok, const QString& text);
QString IndIEDestToText(TqvIndIEDest value);
TqvIndIEDest TextToIndIEDest(bool& ok, const QString& text);

// ---- items and import declarations ---------------------------------------

enum class TqvIndTot : int { itSomaTotalNFe, itNaoSomaTotalNFe }; // "1" "0"
// These codes carry no leading zero, unlike the payment codes below: tvMaritima is "1", and
// tvEmMaos, with ordinal 11, is "12".
enum class TqvTpViaTransp : int {
    tvMaritima,
    tvFluvial,
    tvLacustre,
    tvAerea,
    tvPostal,
    tvFerroviaria,
    tvRodoviaria,
    tvConduto,
    tvMeiosProprios,
    tvEntradaSaidaFicta,
    tvCourier,
    tvEmMaos, // "1".."12"
};
enum class TqvTpIntermedio : int { tiContaPropria, tiContaOrdem, tiEncomenda }; // "1" "2" "3"

// Ordinals and codes run in opposite ways for this enum: itSomaTotalNFe has ordinal 0 and code
// "1", itNaoSomaTotalNFe has ordinal 1 and code "0". A cast would swap the two meanings.
QString IndTotToText(TqvIndTot value);
TqvIndTot TextToIndTot(bool& ok, const QString& text);
QString TpViaTranspToText(TqvTpViaTransp value);
TqvTpViaTransp TextToTpViaTransp(bool& ok, const QString& text);
QString TpIntermedioToText(TqvTpIntermedio value);
TqvTpIntermedio TextToTpIntermedio(bool& ok, const QString& text);

// ---- process references and payment ---------------------------------------

enum class TqvIndProc : int {
    ipSEFAZ,
    ipJusticaFederal,
    ipJusticaEstadual,
    ipSecexRFB,
    ipOutros, // "0" "1" "2" "3" "9"
};
// Codes are two characters wide and have gaps, so no fixed offset leads from ordinal to code:
// fpCreditoLoja is 4 and "05", fpValeAlimentacao is 5 and "10", fpSemPagamento is 15 and "90".
enum class TqvTPag : int {
    fpDinheiro,
    fpCheque,
    fpCartaoCredito,
    fpCartaoDebito,
    fpCreditoLoja, // "01".."05"
    fpValeAlimentacao,
    fpValeRefeicao,
    fpValePresente,
    fpValeCombustivel, // "10".."13"
    fpDuplicataMercantil,
    fpBoletoBancario,
    fpDepositoBancario, // "14".."16"
    fpPagamentoInstantaneo,
    fpTransferenciaBancaria,
    fpProgramaFidelidade, // "17".."19"
    fpSemPagamento,
    fpRegimeEspecial,
    fpOutro, // "90" "98" "99"
};
enum class TqvTpIntegra : int { tiNaoInformado, tiPagIntegrado, tiPagNaoIntegrado }; // "" "1" "2"
// The code is the ordinal plus one up to bcTicket (26, "27"); bcOutros breaks the run with ordinal
// 27 and code "99".
enum class TqvTBand : int {
    bcVisa,
    bcMasterCard,
    bcAmericanExpress,
    bcSorocred,
    bcDinersClub,
    bcElo, // "01".."06"
    bcHipercard,
    bcAura,
    bcCabal,
    bcAlelo,
    bcBanesCard,
    bcCalCard,
    bcCredz, // "07".."13"
    bcDiscover,
    bcGoodCard,
    bcGrenCard,
    bcHiper,
    bcJcB,
    bcMais,
    bcMaxVan, // "14".."20"
    bcPolicard,
    bcRedeCompras,
    bcSodexo,
    bcValeCard,
    bcVerocheque,
    bcVR,
    bcTicket, // "21".."27"
    bcOutros, // "99"
};

QString IndProcToText(TqvIndProc value);
TqvIndProc TextToIndProc(bool& ok, const QString& text);
QString TPagToText(TqvTPag value);
TqvTPag TextToTPag(bool& ok, const QString& text);
QString TpIntegraToText(TqvTpIntegra value);
TqvTpIntegra TextToTpIntegra(bool& ok, const QString& text);
QString TBandToText(TqvTBand value);
TqvTBand TextToTBand(bool& ok, const QString& text);

} // namespace qv::nfe
