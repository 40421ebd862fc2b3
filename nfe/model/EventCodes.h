#pragma once

// Event types of the DF-e documents with their event codes and short names,
// the registry that turns an event code into an event type for a document
// kind, the kind of a distributed document from its schema name, and the
// small code tables of the service messages.

#include <QList>
#include <QString>

namespace qv::nfe {

// One enumeration for the events of every document kind. Some codes stand at
// two values (110112, 110115, 110116, 240140, 240150, 240170); the values
// 55 to 61 have no short name.
enum class TqvTpEvento : int {
    teNaoMapeado,                   // 0 "-99999"
    teCCe,                          // 1 "110110"
    teCancelamento,                 // 2 "110111"
    teManifDestConfirmacao,         // 3 "210200"
    teManifDestCiencia,             // 4 "210210"
    teManifDestDesconhecimento,     // 5 "210220"
    teManifDestOperNaoRealizada,    // 6 "210240"
    teEncerramento,                 // 7 "110112"
    teEPEC,                         // 8 "110113"
    teInclusaoCondutor,             // 9 "110114"
    teMultiModal,                   // 10 "110160"
    teRegistroPassagem,             // 11 "310620"
    teRegistroPassagemBRId,         // 12 "510620"
    teEPECNFe,                      // 13 "110140"
    teRegistroCTe,                  // 14 "610600"
    teRegistroPassagemNFeCancelado, // 15 "610501"
    teRegistroPassagemNFeRFID,      // 16 "610550"
    teCTeCancelado,                 // 17 "610601"
    teMDFeCancelado,                // 18 "610611"
    teVistoriaSuframa,              // 19 "990900"
    tePedProrrog1,                  // 20 "111500"
    tePedProrrog2,                  // 21 "111501"
    teCanPedProrrog1,               // 22 "111502"
    teCanPedProrrog2,               // 23 "111503"
    teEventoFiscoPP1,               // 24 "411500"
    teEventoFiscoPP2,               // 25 "411501"
    teEventoFiscoCPP1,              // 26 "411502"
    teEventoFiscoCPP2,              // 27 "411503"
    teRegistroPassagemNFe,          // 28 "610500"
    teConfInternalizacao,           // 29 "990910"
    teCTeAutorizado,                // 30 "000000"
    teMDFeAutorizado,               // 31 "610610"
    tePrestDesacordo,               // 32 "610110"
    teGTV,                          // 33 "110170"
    teMDFeAutorizado2,              // 34 "310610"
    teNaoEmbarque,                  // 35 "110115"
    teMDFeCancelado2,               // 36 "310611"
    teMDFeAutorizadoComCTe,         // 37 "610614"
    teRegPasNfeProMDFe,             // 38 "610510"
    teRegPasNfeProMDFeCte,          // 39 "610514"
    teRegPasAutMDFeComCte,          // 40 "610554"
    teCancelamentoMDFeAutComCTe,    // 41 "610615"
    teAverbacaoExportacao,          // 42 "790700"
    teAutCteComplementar,           // 43 "240130"
    teCancCteComplementar,          // 44 "240131"
    teCTeSubstituicao,              // 45 "240140"
    teCTeAnulacao,                  // 46 "240150"
    teLiberacaoEPEC,                // 47 "240160"
    teLiberacaoPrazoCanc,           // 48 "240170"
    teAutorizadoRedespacho,         // 49 "440130"
    teAutorizadoRedespIntermed,     // 50 "440140"
    teAutorizadoSubcontratacao,     // 51 "440150"
    teAutorizadoServMultimodal,     // 52 "440160"
    teCancelamentoPorSubstituicao,  // 53 "110112"
    teAlteracaoPoltrona,            // 54 "110116"
    teEvento110180,                 // 55 "110180"
    teEvento110181,                 // 56 "110181"
    teEvento110115,                 // 57 "110115"
    teEvento240140,                 // 58 "240140"
    teEvento240150,                 // 59 "240150"
    teEvento240170,                 // 60 "240170"
    teEvento110116,                 // 61 "110116"
    teExcessoBagagem,               // 62 "110117"
    teEncerramentoFisco,            // 63 "310112"
    teComprEntregaNFe,              // 64 "110130"
    teCancComprEntregaNFe,          // 65 "110131"
    teAtorInteressadoNFe,           // 66 "110150"
    teComprEntregaCTe,              // 67 "610130"
    teCancComprEntregaCTe,          // 68 "610131"
};

// Event code of the value ("-99999" for teNaoMapeado).
QString TpEventoToCode(TqvTpEvento value);
// Short name of the value; empty for the values without one.
QString TpEventoToName(TqvTpEvento value);

// Reads an event code for one document kind.
using TTpEventoConverter = TqvTpEvento (*)(bool& ok, const QString& code);

// One entry of the event-converter registry; the kind is held upper-cased.
struct TStrToTpEventoDFe {
    TTpEventoConverter converter;
    QString kind;
};

// Adds the converter for the document kind; the first registration of a
// kind stays, later ones (and a null converter) are ignored. Meant to be
// called while the program starts: the registry takes no lock.
void RegisterTpEventoConverter(TTpEventoConverter converter, const QString& kind);

// The registry in order of registration. The NF-e converter (kind "NFE") is
// always its first entry.
const QList<TStrToTpEventoDFe>& TpEventoConverterList();

// Event type of the code through the converter registered for the kind.
// With no converter for the kind: teNaoMapeado with ok false.
TqvTpEvento TextToTpEventoDFe(bool& ok, const QString& code, const QString& kind);

// Kind of a document received from the distribution service.
enum class TSchemaDFe : int {
    schresNFe,
    schresEvento,
    schprocNFe,
    schprocEventoNFe,
    schresCTe,
    schprocCTe,
    schprocCTeOS,
    schprocEventoCTe,
    schresMDFe,
    schprocMDFe,
    schprocEventoMDFe,
    schresBPe,
    schprocBPe,
    schprocEventoBPe,
};

// The value named by a schema text such as "resNFe_v1.01.xsd" (-> schresNFe).
// Throws qv::AppError "\"schXYZ\" não é um valor TSchemaDFe válido."
// when no value has that name.
TSchemaDFe TextToSchemaDFe(const QString& schema);

// ---- service-message codes --------------------------------------------------

enum class TqvTpAutor : int {
    taEmpresaEmitente,
    taEmpresaDestinataria,
    taEmpresaTransportadora,
    taFisco,
    taRFB,
    taOutros, // "1" "2" "3" "5" "6" "9"
};
enum class TqvIndOp : int { ioConsultaCSC, ioNovoCSC, ioRevogaCSC };                // "1" "2" "3"
enum class TqvCSitNFe : int { snAutorizado, snDenegado, snCancelada, snEncerrada }; // "1".."4"
enum class TqvModal : int {
    mdRodoviario,
    mdAereo,
    mdAquaviario,
    mdFerroviario,
    mdDutoviario,
    mdMultimodal, // "01".."06"
};

QString TpAutorToText(TqvTpAutor value);
TqvTpAutor TextToTpAutor(bool& ok, const QString& text);
QString IndOpToText(TqvIndOp value);
TqvIndOp TextToIndOp(bool& ok, const QString& text);
TqvCSitNFe TextToSitNFe(bool& ok, const QString& text);
TqvModal TextToModal(bool& ok, const QString& text);

} // namespace qv::nfe
