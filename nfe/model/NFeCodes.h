#pragma once

// Conversions that only the NF-e/NFC-e need: web-service layouts and their
// schemas, model, layout version and QR-code version codes, the document
// field codes of finality, intermediary, scale, vehicles, weapons, freight
// and transport authorisation, and the NF-e event codes.

#include "nfe/model/EventCodes.h"

#include <QString>

namespace qv::nfe {

// The namespace of every NF-e document and message.
inline const QString kNFeNamespace = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// Web-service layouts; the code of each is its service name.
enum class TLayoutNFe : int {
    layNfeRecepcao,
    layNfeRetRecepcao,
    layNfeCancelamento,
    layNfeInutilizacao,
    layNfeConsultaProtocolo,
    layNfeStatusServico,
    layNfeConsultaCadastro,
    layRecepcaoEvento,
    layRecepcaoEventoUF,
    layRecepcaoEventoAN,
    layNfeConsultaDest,
    layNfeDownloadNF,
    layNfeAutorizacao,
    layNfeRetAutorizacao,
    layAdministrarCSCNFCe,
    layNFeDistribuicaoDFe,
    layEventoEPEC,
};

// Schemas; the file stem of each is its name without the leading "sch".
enum class TSchemaNFe : int {
    schErro,
    schNfe,
    schcancNFe,
    schInutNFe,
    schEnvCCe,
    schEnvEventoCancNFe,
    schEnvConfRecebto,
    schEnvEPEC,
    schconsReciNFe,
    schconsSitNFe,
    schconsStatServ,
    schconsCad,
    schenvEvento,
    schconsNFeDest,
    schdownloadNFe,
    schretEnviNFe,
    schadmCscNFCe,
    schdistDFeInt,
    scheventoEPEC,
    schCancSubst,
    schPedProrrog1,
    schPedProrrog2,
    schCanPedProrrog1,
    schCanPedProrrog2,
    schManifDestConfirmacao,
    schManifDestCiencia,
    schManifDestDesconhecimento,
    schManifDestOperNaoRealizada,
    schCompEntrega,
    schCancCompEntrega,
    schAtorInteressadoNFe,
};

enum class TqvModeloDF : int { moNFe, moNFCe };                 // "55" "65"
enum class TqvVersaoDF : int { ve200, ve300, ve310, ve400 };    // "2.00" .. "4.00"
enum class TqvVersaoQrCode : int { veqr000, veqr100, veqr200 }; // "0" "1" "2"

enum class TqvFinNFe : int { finNormal, finComplementar, finAjuste, finDevolucao };   // "1".."4"
enum class TqvIndIntermed : int { iiNenhum, iiSemIntermediador, iiComIntermediador }; // "" "0" "1"
enum class TqvIndEscala : int { iesRelevante, iesNaoRelevante, iesNenhum };           // "S" "N" ""
enum class TqvTpOp : int {
    tovVendaConcessionaria,
    tovFaturamentoDireto,
    tovVendaDireta,
    tovOutros, // "1" "2" "3" "0"
};
enum class TqvCondVeic : int { cvAcabado, cvInacabado, cvSemiAcabado }; // "1" "2" "3"
enum class TqvTpArma : int { tarUsoPermitido, tarUsoRestrito };         // "0" "1"
enum class TqvModFrete : int {
    mfRemetente,
    mfDestinatario,
    mfTerceiros,
    mfPropRemetente,
    mfPropDestinatario,
    mfSemFrete, // "0".."4" "9"
};
enum class TqvTpAutorizacao : int { atNaoPermite, atPermite }; // "0" "1"

// Printout setting: where the payment information goes.
enum class TqvInformacoesDePagamento : int { eipNunca, eipAdicionais, eipQuadro };

QString LayoutToServiceName(TLayoutNFe value);
TLayoutNFe ServiceNameToLayout(bool& ok, const QString& text);
// The schema that validates the request of a service; schErro otherwise.
TSchemaNFe LayoutToSchema(TLayoutNFe value);
// The schema's name without "sch" ("Nfe", "consSitNFe").
QString SchemaNFeToName(TSchemaNFe value);
// Stem of an event's schema file ("e110110"); empty for other schemas.
QString SchemaToEventSchemaName(TSchemaNFe value);

QString ModelToText(TqvModeloDF value);
TqvModeloDF TextToModel(bool& ok, const QString& text);
// "NFCe" for moNFCe, "NFe" otherwise.
QString ModelToPrefix(TqvModeloDF value);

QString VersaoDFToText(TqvVersaoDF value);
double VersaoDFToNumber(TqvVersaoDF value);
// The layout band of the number: below 3.00 ve200, below 3.10 ve300, below
// 4.00 ve310, else ve400. Only a NaN gives ok false (with ve310).
TqvVersaoDF NumberToVersaoDF(bool& ok, double number);

QString VersaoQrCodeToText(TqvVersaoQrCode value);
double VersaoQrCodeToNumber(TqvVersaoQrCode value);

QString FinNFeToText(TqvFinNFe value);
TqvFinNFe TextToFinNFe(bool& ok, const QString& text);
QString IndIntermedToText(TqvIndIntermed value);
TqvIndIntermed TextToIndIntermed(bool& ok, const QString& text);
QString IndEscalaToText(TqvIndEscala value);
TqvIndEscala TextToIndEscala(bool& ok, const QString& text);
QString TpOpToText(TqvTpOp value);
TqvTpOp TextToTpOp(bool& ok, const QString& text);
QString CondVeicToText(TqvCondVeic value);
TqvCondVeic TextToCondVeic(bool& ok, const QString& text);
QString TpArmaToText(TqvTpArma value);
TqvTpArma TextToTpArma(bool& ok, const QString& text);
QString ModFreteToText(TqvModFrete value);
TqvModFrete TextToModFrete(bool& ok, const QString& text);
QString TpAutorizacaoToText(TqvTpAutorizacao value);
TqvTpAutorizacao TextToTpAutorizacao(bool& ok, const QString& text);

// The NF-e event codes; registered as the event converter of kind "NFe".
// An unknown code gives teNaoMapeado with ok false.
TqvTpEvento TextToTpEvento(bool& ok, const QString& text);

} // namespace qv::nfe
