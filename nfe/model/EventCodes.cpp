/*
 * Translates event types, schema names and a few short field codes between enum values and text.
 * Event codes come from an array indexed by the ordinal, while the other tables hold pairs of text
 * and value. Reading an event code depends on the document kind: a list shared within the program
 * maps each kind to a converter, RegisterTpEventoConverter adds to it and TextToTpEventoDFe
 * searches it. A kind has to be registered before its codes can be read; the NF-e kind is there
 * from the start. An unknown kind is reported through ok, an unknown schema by an exception.
 */
#include "nfe/model/EventCodes.h"

#include "nfe/model/CodeConversion.h"
#include "nfe/model/NFeCodes.h"
#include "platform/core/AppError.h"

#include <iterator>

namespace qv::nfe {

namespace {

using EV = TqvTpEvento;

// Event code of each value, indexed by the ordinal.
constexpr const char* kTpEventoCodes[] = {
    "-99999", // 0 teNaoMapeado
    "110110", // 1 teCCe
    "110111", // 2 teCancelamento
    "210200", // 3 teManifDestConfirmacao
    "210210", // 4 teManifDestCiencia
    "210220", // 5 teManifDestDesconhecimento
    "210240", // 6 teManifDestOperNaoRealizada
    "110112", // 7 teEncerramento
    "110113", // 8 teEPEC
    "110114", // 9 teInclusaoCondutor
    "110160", // 10 teMultiModal
    "310620", // 11 teRegistroPassagem
    "510620", // 12 teRegistroPassagemBRId
    "110140", // 13 teEPECNFe
    "610600", // 14 teRegistroCTe
    "610501", // 15 teRegistroPassagemNFeCancelado
    "610550", // 16 teRegistroPassagemNFeRFID
    "610601", // 17 teCTeCancelado
    "610611", // 18 teMDFeCancelado
    "990900", // 19 teVistoriaSuframa
    "111500", // 20 tePedProrrog1
    "111501", // 21 tePedProrrog2
    "111502", // 22 teCanPedProrrog1
    "111503", // 23 teCanPedProrrog2
    "411500", // 24 teEventoFiscoPP1
    "411501", // 25 teEventoFiscoPP2
    "411502", // 26 teEventoFiscoCPP1
    "411503", // 27 teEventoFiscoCPP2
    "610500", // 28 teRegistroPassagemNFe
    "990910", // 29 teConfInternalizacao
    "000000", // 30 teCTeAutorizado
    "610610", // 31 teMDFeAutorizado
    "610110", // 32 tePrestDesacordo
    "110170", // 33 teGTV
    "310610", // 34 teMDFeAutorizado2
    "110115", // 35 teNaoEmbarque
    "310611", // 36 teMDFeCancelado2
    "610614", // 37 teMDFeAutorizadoComCTe
    "610510", // 38 teRegPasNfeProMDFe
    "610514", // 39 teRegPasNfeProMDFeCte
    "610554", // 40 teRegPasAutMDFeComCte
    "610615", // 41 teCancelamentoMDFeAutComCTe
    "790700", // 42 teAverbacaoExportacao
    "240130", // 43 teAutCteComplementar
    "240131", // 44 teCancCteComplementar
    "240140", // 45 teCTeSubstituicao
    "240150", // 46 teCTeAnulacao
    "240160", // 47 teLiberacaoEPEC
    "240170", // 48 teLiberacaoPrazoCanc
    "440130", // 49 teAutorizadoRedespacho
    "440140", // 50 teAutorizadoRedespIntermed
    "440150", // 51 teAutorizadoSubcontratacao
    "440160", // 52 teAutorizadoServMultimodal
    "110112", // 53 teCancelamentoPorSubstituicao
    "110116", // 54 teAlteracaoPoltrona
    "110180", // 55 teEvento110180
    "110181", // 56 teEvento110181
    "110115", // 57 teEvento110115
    "240140", // 58 teEvento240140
    "240150", // 59 teEvento240150
    "240170", // 60 teEvento240170
    "110116", // 61 teEvento110116
    "110117", // 62 teExcessoBagagem
    "310112", // 63 teEncerramentoFisco
    "110130", // 64 teComprEntregaNFe
    "110131", // 65 teCancComprEntregaNFe
    "110150", // 66 teAtorInteressadoNFe
    "610130", // 67 teComprEntregaCTe
    "610131", // 68 teCancComprEntregaCTe
};
// Ties the array length to the last enumerator, 68 + 1 = 69 entries, so a value put in the middle
// without its code stops the build. It can't see a wrong order, and it must name the new last
// value when one is appended. Codes are not unique: "110112" stands at 7 and 53, "110115" at 35
// and 57, so a code alone does not settle the value.
static_assert(std::size(kTpEventoCodes) == static_cast<std::size_t>(EV::teCancComprEntregaCTe) + 1);

// Short names; the values 55 to 61 have none.
constexpr TEnumCodePair<EV> kTpEventoNames[] = {
    {"NaoMapeado", EV::teNaoMapeado},
    {"CCe", EV::teCCe},
    {"Cancelamento", EV::teCancelamento},
    {"ManifDestConfirmacao", EV::teManifDestConfirmacao},
    {"ManifDestCiencia", EV::teManifDestCiencia},
    {"ManifDestDesconhecimento", EV::teManifDestDesconhecimento},
    {"ManifDestOperNaoRealizada", EV::teManifDestOperNaoRealizada},
    {"Encerramento", EV::teEncerramento},
    {"EPEC", EV::teEPEC},
    {"InclusaoCondutor", EV::teInclusaoCondutor},
    {"MultiModal", EV::teMultiModal},
    {"RegistroPassagem", EV::teRegistroPassagem},
    {"RegistroPassagemBRId", EV::teRegistroPassagemBRId},
    {"EPECNFe", EV::teEPECNFe},
    {"RegistroCTe", EV::teRegistroCTe},
    {"RegistroPassagemNFeCancelado", EV::teRegistroPassagemNFeCancelado},
    {"RegistroPassagemNFeRFID", EV::teRegistroPassagemNFeRFID},
    {"CTeCancelado", EV::teCTeCancelado},
    {"MDFeCancelado", EV::teMDFeCancelado},
    {"VistoriaSuframa", EV::teVistoriaSuframa},
    {"PedProrrog1", EV::tePedProrrog1},
    {"PedProrrog2", EV::tePedProrrog2},
    {"CanPedProrrog1", EV::teCanPedProrrog1},
    {"CanPedProrrog2", EV::teCanPedProrrog2},
    {"EventoFiscoPP1", EV::teEventoFiscoPP1},
    {"EventoFiscoPP2", EV::teEventoFiscoPP2},
    {"EventoFiscoCPP1", EV::teEventoFiscoCPP1},
    {"EventoFiscoCPP2", EV::teEventoFiscoCPP2},
    {"RegistroPassagemNFe", EV::teRegistroPassagemNFe},
    {"ConfInternalizacao", EV::teConfInternalizacao},
    {"CTeAutorizado", EV::teCTeAutorizado},
    {"MDFeAutorizado", EV::teMDFeAutorizado},
    {"PrestDesacordo", EV::tePrestDesacordo},
    {"GTV", EV::teGTV},
    {"MDFeAutorizado2", EV::teMDFeAutorizado2},
    {"NaoEmbarque", EV::teNaoEmbarque},
    {"MDFeCancelado2", EV::teMDFeCancelado2},
    {"MDFeAutorizadoComCTe", EV::teMDFeAutorizadoComCTe},
    {"RegPasNfeProMDFe", EV::teRegPasNfeProMDFe},
    {"RegPasNfeProMDFeCte", EV::teRegPasNfeProMDFeCte},
    {"RegPasAutMDFeComCte", EV::teRegPasAutMDFeComCte},
    {"CancelamentoMDFeAutComCTe", EV::teCancelamentoMDFeAutComCTe},
    {"AverbacaoExportacao", EV::teAverbacaoExportacao},
    {"AutCteComplementar", EV::teAutCteComplementar},
    {"CancCteComplementar", EV::teCancCteComplementar},
    {"CTeSubstituicao", EV::teCTeSubstituicao},
    {"CTeAnulacao", EV::teCTeAnulacao},
    {"LiberacaoEPEC", EV::teLiberacaoEPEC},
    {"LiberacaoPrazoCanc", EV::teLiberacaoPrazoCanc},
    {"AutorizadoRedespacho", EV::teAutorizadoRedespacho},
    {"AutorizadoRedespIntermed", EV::teAutorizadoRedespIntermed},
    {"AutorizadoSubcontratacao", EV::teAutorizadoSubcontratacao},
    {"AutorizadoServMultimodal", EV::teAutorizadoServMultimodal},
    {"CancelamentoPorSubstituicao", EV::teCancelamentoPorSubstituicao},
    {"AlteracaoPoltrona", EV::teAlteracaoPoltrona},
    {"ExcessoBagagem", EV::teExcessoBagagem},
    {"EncerramentoFisco", EV::teEncerramentoFisco},
    {"teComprEntregaNFe", EV::teComprEntregaNFe},
    {"CancComprEntregaNFe", EV::teCancComprEntregaNFe},
    {"AtorInteressadoNFe", EV::teAtorInteressadoNFe},
    {"teComprEntregaCTe", EV::teComprEntregaCTe},
    {"CancComprEntregaCTe", EV::teCancComprEntregaCTe},
};
// 69 event values less the seven without a name, 55 to 61, leave 62. The count has to change with
// each name added or removed.
static_assert(std::size(kTpEventoNames) == 62);

// Only the letters a to z are raised: kinds are plain ASCII names.
QString upperAsciiLetters(const QString& text) {
    // Works on a copy, so the caller's text stays as it was. "nfe", "NFe" and "NFE" all become
    // "NFE", which makes the search by kind blind to the case of these letters.
    QString result = text;
    for (QChar& c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return result;
}

// Holds the one list that registration, lookup and TpEventoConverterList share. Kinds are kept in
// upper case, the first entry's included, because searches compare them with an already raised
// text.
QList<TStrToTpEventoDFe>& registry() {
    // The NF-e converter goes in when the registry first comes into use, so
    // it is in place before any other registration or lookup, whatever the
    // order in which the program's parts start.
    static QList<TStrToTpEventoDFe> list{{&TextToTpEvento, QStringLiteral("NFE")}};
    return list;
}

using SD = TSchemaDFe;
// Names are stored with their "sch" prefix; TextToSchemaDFe puts it in front of a name that comes
// without it before searching here.
constexpr TEnumCodePair<SD> kSchemaDFeNames[] = {
    {"schresNFe", SD::schresNFe},
    {"schresEvento", SD::schresEvento},
    {"schprocNFe", SD::schprocNFe},
    {"schprocEventoNFe", SD::schprocEventoNFe},
    {"schresCTe", SD::schresCTe},
    {"schprocCTe", SD::schprocCTe},
    {"schprocCTeOS", SD::schprocCTeOS},
    {"schprocEventoCTe", SD::schprocEventoCTe},
    {"schresMDFe", SD::schresMDFe},
    {"schprocMDFe", SD::schprocMDFe},
    {"schprocEventoMDFe", SD::schprocEventoMDFe},
    {"schresBPe", SD::schresBPe},
    {"schprocBPe", SD::schprocBPe},
    {"schprocEventoBPe", SD::schprocEventoBPe},
};

using AU = TqvTpAutor;
// The codes leave out 4, 7 and 8, so the ordinal can't stand in for them: taFisco is the fourth
// entry but has code "5".
constexpr TEnumCodePair<AU> kTpAutor[] = {
    {"1", AU::taEmpresaEmitente},
    {"2", AU::taEmpresaDestinataria},
    {"3", AU::taEmpresaTransportadora},
    {"5", AU::taFisco},
    {"6", AU::taRFB},
    {"9", AU::taOutros},
};

using IO = TqvIndOp;
constexpr TEnumCodePair<IO> kIndOp[] = {
    {"1", IO::ioConsultaCSC},
    {"2", IO::ioNovoCSC},
    {"3", IO::ioRevogaCSC},
};

using SN = TqvCSitNFe;
// Used for reading only; no routine here writes this code back.
constexpr TEnumCodePair<SN> kCSitNFe[] = {
    {"1", SN::snAutorizado},
    {"2", SN::snDenegado},
    {"3", SN::snCancelada},
    {"4", SN::snEncerrada},
};

using MD = TqvModal;
// The leading zero is part of the code, so the texts are two characters wide.
constexpr TEnumCodePair<MD> kModal[] = {
    {"01", MD::mdRodoviario},  {"02", MD::mdAereo},      {"03", MD::mdAquaviario},
    {"04", MD::mdFerroviario}, {"05", MD::mdDutoviario}, {"06", MD::mdMultimodal},
};

} // namespace

// The ordinal is the array index: teEPECNFe is 13 and gives "110140". teNaoMapeado, at 0, gives
// "-99999", so an unmapped type still yields a text and callers have to test for it themselves.
QString TpEventoToCode(TqvTpEvento value) {
    return EnumValueToArrayText(value, std::span<const char* const>(kTpEventoCodes));
}

QV_DEFINE_TO_TEXT(TqvTpEvento, TpEventoToName, kTpEventoNames)

void RegisterTpEventoConverter(TTpEventoConverter converter, const QString& kind) {
    // A null converter is dropped without a message, because a lookup calls the stored pointer
    // with no test of its own.
    if (!converter)
        return;
    const QString upperKind = upperAsciiLetters(kind);
    QList<TStrToTpEventoDFe>& list = registry();
    // The first registration of a kind wins. A second one, even if its letters differ in case,
    // leaves the list unchanged and tells the caller nothing, so the built-in "NFE" converter
    // can't be replaced this way.
    for (const TStrToTpEventoDFe& entry : list) {
        if (entry.kind == upperKind)
            return;
    }
    list.append({converter, upperKind});
}

// Gives the live list, not a copy. A later registration shows through this reference and may move
// the entries, so pointers or iterators into it must not be kept across one.
const QList<TStrToTpEventoDFe>& TpEventoConverterList() {
    return registry();
}

// Finds the converter by kind and leaves the rest to it: both ok and the result then come from
// that converter. The search is linear, and a kind occurs at most once.
TqvTpEvento TextToTpEventoDFe(bool& ok, const QString& code, const QString& kind) {
    const QString upperKind = upperAsciiLetters(kind);
    for (const TStrToTpEventoDFe& entry : registry()) {
        if (entry.kind == upperKind)
            return entry.converter(ok, code);
    }
    // No converter for the kind: the code was not understood. The flag is
    // cleared so that a value left true by an earlier conversion does not
    // pass the unmapped type off as a match.
    ok = false;
    return TqvTpEvento::teNaoMapeado;
}

// Accepts a schema name with or without the "sch" prefix and with a tail after an underscore:
// "procNFe_v4.00.xsd" is cut to "procNFe", becomes "schprocNFe" and gives schprocNFe. Empty text
// ends as "sch", which matches no entry and throws.
TSchemaDFe TextToSchemaDFe(const QString& schema) {
    QString name = schema.section(QLatin1Char('_'), 0, 0);
    // The prefix test minds case, so a name starting with "Sch" gets a second prefix and is then
    // not found.
    if (!name.startsWith(QLatin1StringView("sch"), Qt::CaseSensitive))
        name.prepend(QLatin1StringView("sch"));
    bool ok = false;
    const TSchemaDFe value = TextToEnumValue(ok, name, kSchemaDFeNames);
    // There is no ok parameter to report through, so failure has to throw; otherwise the caller
    // would take the value of a failed search for a match. The message quotes the name as
    // searched, with its prefix and without the tail.
    if (!ok) {
        const QString message = QLatin1Char('"') + name + QLatin1Char('"') +
                                QStringLiteral(" não é um valor TSchemaDFe válido.");
        throw AppError(message);
    }
    return value;
}

// The pairs of macros differ in reach: author type and operation get both a writer and a reader,
// situation and modal only a reader. They stand in this file because their tables are local to it.
QV_DEFINE_CODE_CONVERSION(TqvTpAutor, TpAutorToText, TextToTpAutor, kTpAutor)
QV_DEFINE_CODE_CONVERSION(TqvIndOp, IndOpToText, TextToIndOp, kIndOp)
QV_DEFINE_TEXT_TO(TqvCSitNFe, TextToSitNFe, kCSitNFe)
QV_DEFINE_TEXT_TO(TqvModal, TextToModal, kModal)

} // namespace qv::nfe
