/*
 * Translates the NF-e enumerations to and from their codes, numbers and schema names by searching
 * constant tables. The conversion macros near the end turn most tables into the public functions,
 * for both directions or for one. The hand-written functions cover what a plain pair table cannot
 * give: layout to schema, enum to number, and a number to its version band. There is no shared
 * mutable state and no order of calls. Adding an enum value means adding its row to each table
 * that covers the enum, as only two tables have their size checked.
 */
#include "nfe/model/NFeCodes.h"

#include "nfe/model/CodeConversion.h"

#include <iterator>

namespace qv::nfe {

namespace {

// "RecepcaoEvento" stands three times: reading it gives the last one,
// layRecepcaoEventoAN.
using LY = TLayoutNFe;
// Events do not survive a round trip: layRecepcaoEvento is written as "RecepcaoEvento", which
// reads back as layRecepcaoEventoAN. The order of these three rows therefore matters.
constexpr TEnumCodePair<LY> kLayouts[] = {
    {"NfeRecepcao", LY::layNfeRecepcao},
    {"NfeRetRecepcao", LY::layNfeRetRecepcao},
    {"NfeCancelamento", LY::layNfeCancelamento},
    {"NfeInutilizacao", LY::layNfeInutilizacao},
    {"NfeConsultaProtocolo", LY::layNfeConsultaProtocolo},
    {"NfeStatusServico", LY::layNfeStatusServico},
    {"NfeConsultaCadastro", LY::layNfeConsultaCadastro},
    {"RecepcaoEvento", LY::layRecepcaoEvento},
    {"RecepcaoEvento", LY::layRecepcaoEventoUF},
    {"RecepcaoEvento", LY::layRecepcaoEventoAN},
    {"NfeConsultaDest", LY::layNfeConsultaDest},
    {"NfeDownloadNF", LY::layNfeDownloadNF},
    {"NfeAutorizacao", LY::layNfeAutorizacao},
    {"NfeRetAutorizacao", LY::layNfeRetAutorizacao},
    {"AdministrarCSCNFCe", LY::layAdministrarCSCNFCe},
    {"NFeDistribuicaoDFe", LY::layNFeDistribuicaoDFe},
    {"EventoEPEC", LY::layEventoEPEC},
};

using SC = TSchemaNFe;
struct LayoutSchema {
    LY layout;
    SC schema;
};

// Several layouts share a schema: layNfeRecepcao and layNfeAutorizacao both give schNfe, and the
// three event layouts give schenvEvento. The table can therefore be read from layout to schema
// only.
constexpr LayoutSchema kLayoutToSchema[] = {
    {LY::layNfeRecepcao, SC::schNfe},
    {LY::layNfeAutorizacao, SC::schNfe},
    {LY::layNfeRetRecepcao, SC::schconsReciNFe},
    {LY::layNfeCancelamento, SC::schcancNFe},
    {LY::layNfeInutilizacao, SC::schInutNFe},
    {LY::layNfeConsultaProtocolo, SC::schconsSitNFe},
    {LY::layNfeStatusServico, SC::schconsStatServ},
    {LY::layNfeConsultaCadastro, SC::schconsCad},
    {LY::layRecepcaoEvento, SC::schenvEvento},
    {LY::layRecepcaoEventoUF, SC::schenvEvento},
    {LY::layRecepcaoEventoAN, SC::schenvEvento},
    {LY::layNfeConsultaDest, SC::schconsNFeDest},
    {LY::layNfeDownloadNF, SC::schdownloadNFe},
    {LY::layNfeRetAutorizacao, SC::schretEnviNFe},
    {LY::layAdministrarCSCNFCe, SC::schadmCscNFCe},
    {LY::layNFeDistribuicaoDFe, SC::schdistDFeInt},
    {LY::layEventoEPEC, SC::scheventoEPEC},
};

// Each text repeats the enumerator's name with its "sch", because SchemaNFeToName cuts off exactly
// three characters. A text without that prefix would lose part of the name.
constexpr TEnumCodePair<SC> kSchemaNames[] = {
    {"schErro", SC::schErro},
    {"schNfe", SC::schNfe},
    {"schcancNFe", SC::schcancNFe},
    {"schInutNFe", SC::schInutNFe},
    {"schEnvCCe", SC::schEnvCCe},
    {"schEnvEventoCancNFe", SC::schEnvEventoCancNFe},
    {"schEnvConfRecebto", SC::schEnvConfRecebto},
    {"schEnvEPEC", SC::schEnvEPEC},
    {"schconsReciNFe", SC::schconsReciNFe},
    {"schconsSitNFe", SC::schconsSitNFe},
    {"schconsStatServ", SC::schconsStatServ},
    {"schconsCad", SC::schconsCad},
    {"schenvEvento", SC::schenvEvento},
    {"schconsNFeDest", SC::schconsNFeDest},
    {"schdownloadNFe", SC::schdownloadNFe},
    {"schretEnviNFe", SC::schretEnviNFe},
    {"schadmCscNFCe", SC::schadmCscNFCe},
    {"schdistDFeInt", SC::schdistDFeInt},
    {"scheventoEPEC", SC::scheventoEPEC},
    {"schCancSubst", SC::schCancSubst},
    {"schPedProrrog1", SC::schPedProrrog1},
    {"schPedProrrog2", SC::schPedProrrog2},
    {"schCanPedProrrog1", SC::schCanPedProrrog1},
    {"schCanPedProrrog2", SC::schCanPedProrrog2},
    {"schManifDestConfirmacao", SC::schManifDestConfirmacao},
    {"schManifDestCiencia", SC::schManifDestCiencia},
    {"schManifDestDesconhecimento", SC::schManifDestDesconhecimento},
    {"schManifDestOperNaoRealizada", SC::schManifDestOperNaoRealizada},
    {"schCompEntrega", SC::schCompEntrega},
    {"schCancCompEntrega", SC::schCancCompEntrega},
    {"schAtorInteressadoNFe", SC::schAtorInteressadoNFe},
};
// Checks that there are as many rows as values up to schAtorInteressadoNFe. It relies on that
// value being the last of the enum, so a value added after it has to take its place here. Only the
// count is checked, not which values the rows hold.
static_assert(std::size(kSchemaNames) == static_cast<std::size_t>(SC::schAtorInteressadoNFe) + 1);

// Each text is "e" and the event code, so schcancNFe gives "e110111". The general schenvEvento,
// which LayoutToSchema returns for the event layouts, has no row: a caller needs the schema of the
// particular event to get a file stem.
constexpr TEnumCodePair<SC> kEventSchemaNames[] = {
    {"e110110", SC::schEnvCCe},
    {"e110111", SC::schcancNFe},
    {"e110112", SC::schCancSubst},
    {"e110140", SC::schEnvEPEC},
    {"e111500", SC::schPedProrrog1},
    {"e111501", SC::schPedProrrog2},
    {"e111502", SC::schCanPedProrrog1},
    {"e111503", SC::schCanPedProrrog2},
    {"e210200", SC::schManifDestConfirmacao},
    {"e210210", SC::schManifDestCiencia},
    {"e210220", SC::schManifDestDesconhecimento},
    {"e210240", SC::schManifDestOperNaoRealizada},
    {"e110130", SC::schCompEntrega},
    {"e110131", SC::schCancCompEntrega},
    {"e110150", SC::schAtorInteressadoNFe},
};

using MO = TqvModeloDF;
constexpr TEnumCodePair<MO> kModelo[] = {
    {"55", MO::moNFe},
    {"65", MO::moNFCe},
};

using VE = TqvVersaoDF;
// The texts carry two decimals and a point. A further version needs a row here and in
// kVersaoDFNumbers, a band in NumberToVersaoDF and a case in ModFreteToDescription.
constexpr TEnumCodePair<VE> kVersaoDF[] = {
    {"2.00", VE::ve200},
    {"3.00", VE::ve300},
    {"3.10", VE::ve310},
    {"4.00", VE::ve400},
};

using QR = TqvVersaoQrCode;
constexpr TEnumCodePair<QR> kVersaoQrCode[] = {
    {"0", QR::veqr000},
    {"1", QR::veqr100},
    {"2", QR::veqr200},
};

// Pairs an enum value with its number, kept apart from the text tables so that no text has to be
// parsed to get a number.
template <typename E> struct ValueNumber {
    E value;
    double number;
};

// Number of the value; 0 for a value the table does not hold.
template <typename E, std::size_t N> double valueNumber(E value, const ValueNumber<E> (&table)[N]) {
    for (const ValueNumber<E>& entry : table) {
        if (entry.value == value)
            return entry.number;
    }
    return 0;
}

// The numbers are the same literals as the bounds in NumberToVersaoDF, so the way back is exact:
// ve310 gives 3.10, which is not below the 3.10 bound and reads as ve310 again.
constexpr ValueNumber<VE> kVersaoDFNumbers[] = {
    {VE::ve200, 2.00},
    {VE::ve300, 3.00},
    {VE::ve310, 3.10},
    {VE::ve400, 4.00},
};

// veqr000 has no row because its number is 0, which valueNumber returns for a missing value
// anyway.
constexpr ValueNumber<QR> kVersaoQrCodeNumbers[] = {
    {QR::veqr100, 1},
    {QR::veqr200, 2},
};

using FN = TqvFinNFe;
// The codes run one ahead of the enum values (finNormal is 0, its code is "1"), so a cast cannot
// stand in for the table.
constexpr TEnumCodePair<FN> kFinNFe[] = {
    {"1", FN::finNormal},
    {"2", FN::finComplementar},
    {"3", FN::finAjuste},
    {"4", FN::finDevolucao},
};

using II = TqvIndIntermed;
constexpr TEnumCodePair<II> kIndIntermed[] = {
    {"", II::iiNenhum},
    {"0", II::iiSemIntermediador},
    {"1", II::iiComIntermediador},
};

using ES = TqvIndEscala;
constexpr TEnumCodePair<ES> kIndEscala[] = {
    {"S", ES::iesRelevante},
    {"N", ES::iesNaoRelevante},
    {"", ES::iesNenhum},
};

using OP = TqvTpOp;
// tovOutros is the last enum value, 3, but its code is "0"; the enum order says nothing about the
// codes.
constexpr TEnumCodePair<OP> kTpOp[] = {
    {"1", OP::tovVendaConcessionaria},
    {"2", OP::tovFaturamentoDireto},
    {"3", OP::tovVendaDireta},
    {"0", OP::tovOutros},
};

using CV = TqvCondVeic;
constexpr TEnumCodePair<CV> kCondVeic[] = {
    {"1", CV::cvAcabado},
    {"2", CV::cvInacabado},
    {"3", CV::cvSemiAcabado},
};

using AR = TqvTpArma;
constexpr TEnumCodePair<AR> kTpArma[] = {
    {"0", AR::tarUsoPermitido},
    {"1", AR::tarUsoRestrito},
};

using MF = TqvModFrete;
// The codes match the enum values up to 4, then jump: mfSemFrete is 5 and its code is "9".
constexpr TEnumCodePair<MF> kModFrete[] = {
    {"0", MF::mfRemetente},     {"1", MF::mfDestinatario},     {"2", MF::mfTerceiros},
    {"3", MF::mfPropRemetente}, {"4", MF::mfPropDestinatario}, {"9", MF::mfSemFrete},
};

using AT = TqvTpAutorizacao;
constexpr TEnumCodePair<AT> kTpAutorizacao[] = {
    {"0", AT::atNaoPermite},
    {"1", AT::atPermite},
};

// Every pair agrees with TpEventoToCode; "110112" reads as the substitution
// cancellation, the NF-e meaning of that code.
using EV = TqvTpEvento;
// Holds just the events read for an NF-e, not the whole enum. "310620", for instance, has a value
// in TqvTpEvento but no row here, so TextToTpEvento treats it as unknown.
constexpr TEnumCodePair<EV> kNFeEventos[] = {
    {"-99999", EV::teNaoMapeado},
    {"110110", EV::teCCe},
    {"110111", EV::teCancelamento},
    {"110112", EV::teCancelamentoPorSubstituicao},
    {"110140", EV::teEPECNFe},
    {"111500", EV::tePedProrrog1},
    {"111501", EV::tePedProrrog2},
    {"111502", EV::teCanPedProrrog1},
    {"111503", EV::teCanPedProrrog2},
    {"210200", EV::teManifDestConfirmacao},
    {"210210", EV::teManifDestCiencia},
    {"210220", EV::teManifDestDesconhecimento},
    {"210240", EV::teManifDestOperNaoRealizada},
    {"610600", EV::teRegistroCTe},
    {"610614", EV::teMDFeAutorizadoComCTe},
    {"790700", EV::teAverbacaoExportacao},
    {"990900", EV::teVistoriaSuframa},
    {"990910", EV::teConfInternalizacao},
    {"110180", EV::teEvento110180},
    {"610554", EV::teRegPasAutMDFeComCte},
    {"610510", EV::teRegPasNfeProMDFe},
    {"610615", EV::teCancelamentoMDFeAutComCTe},
    {"610610", EV::teMDFeAutorizado},
    {"110130", EV::teComprEntregaNFe},
    {"110131", EV::teCancComprEntregaNFe},
    {"110150", EV::teAtorInteressadoNFe},
    {"610130", EV::teComprEntregaCTe},
    {"610131", EV::teCancComprEntregaCTe},
    {"610601", EV::teCTeCancelado},
};
// Pins the number of rows, so adding or dropping an event has to be confirmed by changing the
// count.
static_assert(std::size(kNFeEventos) == 29);

} // namespace

// One table serves both functions, so a code cannot be written one way and read another, apart
// from the shared event name.
QV_DEFINE_CODE_CONVERSION(TLayoutNFe, LayoutToServiceName, ServiceNameToLayout, kLayouts)

TSchemaNFe LayoutToSchema(TLayoutNFe value) {
    for (const LayoutSchema& entry : kLayoutToSchema) {
        if (entry.layout == value)
            return entry.schema;
    }
    // Each current layout has a row, so this is reached only by a value outside the enum or by a
    // new layout not yet added to kLayoutToSchema.
    return TSchemaNFe::schErro;
}

QString SchemaNFeToName(TSchemaNFe value) {
    // "schconsSitNFe" becomes "consSitNFe"; the letter case after the prefix is kept, as in "Nfe"
    // from "schNfe".
    return EnumValueToText(value, kSchemaNames).mid(3);
}

// Defined in one direction only: the stem is looked up from the schema, never the schema from the
// stem.
QV_DEFINE_TO_TEXT(TSchemaNFe, SchemaToEventSchemaName, kEventSchemaNames)

QV_DEFINE_CODE_CONVERSION(TqvModeloDF, ModelToText, TextToModel, kModelo)

QString ModelToPrefix(TqvModeloDF value) {
    // A test for moNFCe alone, so a model added later would get "NFe" until it is handled here.
    return value == TqvModeloDF::moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe");
}

QV_DEFINE_TO_TEXT(TqvVersaoDF, VersaoDFToText, kVersaoDF)

double VersaoDFToNumber(TqvVersaoDF value) {
    return valueNumber(value, kVersaoDFNumbers);
}

TqvVersaoDF NumberToVersaoDF(bool& ok, double number) {
    ok = true;
    // Takes everything under 3.00, zero and negative numbers included.
    if (number < 3.00)
        return TqvVersaoDF::ve200;
    // The lower bound looks redundant after the test above, but a NaN also gets past that test.
    // Stating both bounds keeps the bands independent of it. 3.05 lands here and gives ve300.
    if (number >= 3.00 && number < 3.10)
        return TqvVersaoDF::ve300;
    if (number >= 3.10 && number < 4.00)
        return TqvVersaoDF::ve310;
    // Has to stay a test and not become a plain return: a NaN would otherwise come out as ve400
    // with ok true.
    if (number >= 4.00)
        return TqvVersaoDF::ve400;
    // Only a NaN compares unordered with every bound.
    ok = false;
    return TqvVersaoDF::ve310;
}

QV_DEFINE_TO_TEXT(TqvVersaoQrCode, VersaoQrCodeToText, kVersaoQrCode)

double VersaoQrCodeToNumber(TqvVersaoQrCode value) {
    return valueNumber(value, kVersaoQrCodeNumbers);
}

// The document field codes go both ways. The events at the end are only read here, since
// TpEventoToCode writes the code for the events of every document kind.
QV_DEFINE_CODE_CONVERSION(TqvFinNFe, FinNFeToText, TextToFinNFe, kFinNFe)
QV_DEFINE_CODE_CONVERSION(TqvIndIntermed, IndIntermedToText, TextToIndIntermed, kIndIntermed)
QV_DEFINE_CODE_CONVERSION(TqvIndEscala, IndEscalaToText, TextToIndEscala, kIndEscala)
QV_DEFINE_CODE_CONVERSION(TqvTpOp, TpOpToText, TextToTpOp, kTpOp)
QV_DEFINE_CODE_CONVERSION(TqvCondVeic, CondVeicToText, TextToCondVeic, kCondVeic)
QV_DEFINE_CODE_CONVERSION(TqvTpArma, TpArmaToText, TextToTpArma, kTpArma)
QV_DEFINE_CODE_CONVERSION(TqvModFrete, ModFreteToText, TextToModFrete, kModFrete)
QV_DEFINE_CODE_CONVERSION(TqvTpAutorizacao, TpAutorizacaoToText, TextToTpAutorizacao,
                          kTpAutorizacao)
QV_DEFINE_TEXT_TO(TqvTpEvento, TextToTpEvento, kNFeEventos)

} // namespace qv::nfe
