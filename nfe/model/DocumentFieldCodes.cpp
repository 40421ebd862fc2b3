/*
 * Holds the code tables of the coded document fields and generates a writing and a reading
 * function for each from its table. A field's text goes through its named function to the shared
 * search routines, which walk the table from start to end. The order of pairs therefore decides
 * results: the first pair supplies the value for an unmatched text, and the last pair with a value
 * supplies its code. A caller has to look at ok to tell a real first value from that fallback.
 */
#include "nfe/model/DocumentFieldCodes.h"

#include "nfe/model/CodeConversion.h"

namespace qv::nfe {

namespace {

using IP = TqvIndPag;
// An unmatched text falls back to ipVista and not to ipNenhum, because ipVista stands first.
constexpr TEnumCodePair<IP> kIndPag[] = {
    {"0", IP::ipVista},
    {"1", IP::ipPrazo},
    {"2", IP::ipOutras},
    {"", IP::ipNenhum},
};

using TI = TqvTipoImpressao;
// An unknown code reads as tiSemGeracao with ok = false.
constexpr TEnumCodePair<TI> kTpImp[] = {
    {"0", TI::tiSemGeracao},   {"1", TI::tiRetrato}, {"2", TI::tiPaisagem},
    {"3", TI::tiSimplificado}, {"4", TI::tiNFCe},    {"5", TI::tiMsgEletronica},
};

using TE = TqvTipoEmissao;
// Normal emission stands first, so an unknown code does not read as one of the contingency types.
constexpr TEnumCodePair<TE> kTpEmis[] = {
    {"1", TE::teNormal}, {"2", TE::teContingencia}, {"3", TE::teSCAN},
    {"4", TE::teDPEC},   {"5", TE::teFSDA},         {"6", TE::teSVCAN},
    {"7", TE::teSVCRS},  {"8", TE::teSVCSP},        {"9", TE::teOffLine},
};

using TA = TqvTipoAmbiente;
// Production is the fallback: a text such as "3" gives taProducao with ok = false, so ignoring ok
// would treat bad input as a production document.
constexpr TEnumCodePair<TA> kTpAmb[] = {
    {"1", TA::taProducao},
    {"2", TA::taHomologacao},
};

using PE = TqvProcEmi;
constexpr TEnumCodePair<PE> kProcEmi[] = {
    {"0", PE::peAplicativoContribuinte},
    {"1", PE::peAvulsaFisco},
    {"2", PE::peAvulsaContribuinte},
    {"3", PE::peContribuinteAplicativoFisco},
};

using NF = TqvTpNF;
// An unknown code reads as tnEntrada, so a caller has to test ok before relying on the direction.
constexpr TEnumCodePair<NF> kTpNF[] = {
    {"0", NF::tnEntrada},
    {"1", NF::tnSaida},
};

using ID = TqvIdDest;
constexpr TEnumCodePair<ID> kIdDest[] = {
    {"1", ID::doInterna},
    {"2", ID::doInterestadual},
    {"3", ID::doExterior},
};

using IF = TqvIndFinal;
constexpr TEnumCodePair<IF> kIndFinal[] = {
    {"0", IF::cfNao},
    {"1", IF::cfConsumidorFinal},
};

using PR = TqvIndPres;
// The codes jump from 5 to 9. A text such as "6" is unmatched and gives pcNao, not pcOutros.
constexpr TEnumCodePair<PR> kIndPres[] = {
    {"0", PR::pcNao},
    {"1", PR::pcPresencial},
    {"2", PR::pcInternet},
    {"3", PR::pcTeleatendimento},
    {"4", PR::pcEntregaDomicilio},
    {"5", PR::pcPresencialForaEstabelecimento},
    {"9", PR::pcOutros},
};

using EC = TqvModECF;
// Letter case does not matter when reading, so "2b" is accepted, but writing gives the capital
// form "2B".
constexpr TEnumCodePair<EC> kModECF[] = {
    {"", EC::ECFModRefVazio},
    {"2B", EC::ECFModRef2B},
    {"2C", EC::ECFModRef2C},
    {"2D", EC::ECFModRef2D},
};

// The empty code stands first for the normal regime: an empty or unknown
// CRT reads as "3", and "3" is still what the normal regime writes.
using CR = TqvCrt;
// crtRegimeNormal is carried by two pairs. Writing takes the later one, so the pair with "3" must
// stay below the first, while the first must stay on top to be the fallback.
constexpr TEnumCodePair<CR> kCrt[] = {
    {"", CR::crtRegimeNormal},
    {"1", CR::crtSimplesNacional},
    {"2", CR::crtSimplesExcessoReceita},
    {"3", CR::crtRegimeNormal},
    {"4", CR::crtMEI},
};

using IE = TqvIndIEDest;
// The codes are not consecutive: "3" is unmatched and reads as inContribuinte with ok = false.
constexpr TEnumCodePair<IE> kIndIEDest[] = {
    {"1", IE::inContribuinte},
    {"2", IE::inIsento},
    {"9", IE::inNaoContribuinte},
};

// "0" first: an unknown indTot reads as "does not add to the total".
using IT = TqvIndTot;
constexpr TEnumCodePair<IT> kIndTot[] = {
    {"0", IT::itNaoSomaTotalNFe},
    {"1", IT::itSomaTotalNFe},
};

using TV = TqvTpViaTransp;
// Codes here have no leading zero, so "01" does not match "1" and is reported as unknown.
constexpr TEnumCodePair<TV> kTpViaTransp[] = {
    {"1", TV::tvMaritima},      {"2", TV::tvFluvial},
    {"3", TV::tvLacustre},      {"4", TV::tvAerea},
    {"5", TV::tvPostal},        {"6", TV::tvFerroviaria},
    {"7", TV::tvRodoviaria},    {"8", TV::tvConduto},
    {"9", TV::tvMeiosProprios}, {"10", TV::tvEntradaSaidaFicta},
    {"11", TV::tvCourier},      {"12", TV::tvEmMaos},
};

using TM = TqvTpIntermedio;
constexpr TEnumCodePair<TM> kTpIntermedio[] = {
    {"1", TM::tiContaPropria},
    {"2", TM::tiContaOrdem},
    {"3", TM::tiEncomenda},
};

using PO = TqvIndProc;
// As with the presence codes, "9" is the explicit code for others; 4 to 8 are unmatched and fall
// back to ipSEFAZ.
constexpr TEnumCodePair<PO> kIndProc[] = {
    {"0", PO::ipSEFAZ},    {"1", PO::ipJusticaFederal}, {"2", PO::ipJusticaEstadual},
    {"3", PO::ipSecexRFB}, {"9", PO::ipOutros},
};

using FP = TqvTPag;
// Codes are compared as texts and need both digits: "1" does not match "01" and gives fpDinheiro
// with ok = false. Unknown codes do not become fpOutro, which is reached only through "99".
constexpr TEnumCodePair<FP> kTPag[] = {
    {"01", FP::fpDinheiro},
    {"02", FP::fpCheque},
    {"03", FP::fpCartaoCredito},
    {"04", FP::fpCartaoDebito},
    {"05", FP::fpCreditoLoja},
    {"10", FP::fpValeAlimentacao},
    {"11", FP::fpValeRefeicao},
    {"12", FP::fpValePresente},
    {"13", FP::fpValeCombustivel},
    {"14", FP::fpDuplicataMercantil},
    {"15", FP::fpBoletoBancario},
    {"16", FP::fpDepositoBancario},
    {"17", FP::fpPagamentoInstantaneo},
    {"18", FP::fpTransferenciaBancaria},
    {"19", FP::fpProgramaFidelidade},
    {"90", FP::fpSemPagamento},
    {"98", FP::fpRegimeEspecial},
    {"99", FP::fpOutro},
};

using IG = TqvTpIntegra;
// tiNaoInformado stands first, so an unmatched text also reads as not informed, and only ok tells
// the two apart.
constexpr TEnumCodePair<IG> kTpIntegra[] = {
    {"", IG::tiNaoInformado},
    {"1", IG::tiPagIntegrado},
    {"2", IG::tiPagNaoIntegrado},
};

using BC = TqvTBand;
// An unknown brand reads as bcVisa, the first pair, and not as bcOutros; a caller that wants
// unknown brands under bcOutros must do that itself when ok is false.
constexpr TEnumCodePair<BC> kTBand[] = {
    {"01", BC::bcVisa},        {"02", BC::bcMasterCard}, {"03", BC::bcAmericanExpress},
    {"04", BC::bcSorocred},    {"05", BC::bcDinersClub}, {"06", BC::bcElo},
    {"07", BC::bcHipercard},   {"08", BC::bcAura},       {"09", BC::bcCabal},
    {"10", BC::bcAlelo},       {"11", BC::bcBanesCard},  {"12", BC::bcCalCard},
    {"13", BC::bcCredz},       {"14", BC::bcDiscover},   {"15", BC::bcGoodCard},
    {"16", BC::bcGrenCard},    {"17", BC::bcHiper},      {"18", BC::bcJcB},
    {"19", BC::bcMais},        {"20", BC::bcMaxVan},     {"21", BC::bcPolicard},
    {"22", BC::bcRedeCompras}, {"23", BC::bcSodexo},     {"24", BC::bcValeCard},
    {"25", BC::bcVerocheque},  {"26", BC::bcVR},         {"27", BC::bcTicket},
    {"99", BC::bcOutros},
};

} // namespace

// Each line expands to two complete functions, so no semicolon follows. The arguments are the
// enumeration, the writing function, the reading function and the table. These lines stand outside
// the unnamed namespace so that other source files can link to the functions, while the tables
// stay private to this one. A new field needs its table above and a line here.
QV_DEFINE_CODE_CONVERSION(TqvIndPag, IndPagToText, TextToIndPag, kIndPag)
QV_DEFINE_CODE_CONVERSION(TqvTipoImpressao, TpImpToText, TextToTpImp, kTpImp)
QV_DEFINE_CODE_CONVERSION(TqvTipoEmissao, TpEmisToText, TextToTpEmis, kTpEmis)
QV_DEFINE_CODE_CONVERSION(TqvTipoAmbiente, TpAmbToText, TextToTpAmb, kTpAmb)
QV_DEFINE_CODE_CONVERSION(TqvProcEmi, ProcEmiToText, TextToProcEmi, kProcEmi)
QV_DEFINE_CODE_CONVERSION(TqvTpNF, TpNFToText, TextToTpNF, kTpNF)
QV_DEFINE_CODE_CONVERSION(TqvIdDest, IdDestToText, TextToIdDest, kIdDest)
QV_DEFINE_CODE_CONVERSION(TqvIndFinal, IndFinalToText, TextToIndFinal, kIndFinal)
QV_DEFINE_CODE_CONVERSION(TqvIndPres, IndPresToText, TextToIndPres, kIndPres)
QV_DEFINE_CODE_CONVERSION(TqvModECF, EcfModelToText, TextToEcfModel, kModECF)
QV_DEFINE_CODE_CONVERSION(TqvCrt, CrtToText, TextToCrt, kCrt)
QV_DEFINE_CODE_CONVERSION(TqvIndIEDest, IndIEDestToText, TextToIndIEDest, kIndIEDest)
QV_DEFINE_CODE_CONVERSION(TqvIndTot, IndTotToText, TextToIndTot, kIndTot)
QV_DEFINE_CODE_CONVERSION(TqvTpViaTransp, TpViaTranspToText, TextToTpViaTransp, kTpViaTransp)
QV_DEFINE_CODE_CONVERSION(TqvTpIntermedio, TpIntermedioToText, TextToTpIntermedio, kTpIntermedio)
QV_DEFINE_CODE_CONVERSION(TqvIndProc, IndProcToText, TextToIndProc, kIndProc)
QV_DEFINE_CODE_CONVERSION(TqvTPag, TPagToText, TextToTPag, kTPag)
QV_DEFINE_CODE_CONVERSION(TqvTpIntegra, TpIntegraToText, TextToTpIntegra, kTpIntegra)
QV_DEFINE_CODE_CONVERSION(TqvTBand, TBandToText, TextToTBand, kTBand)

} // namespace qv::nfe
