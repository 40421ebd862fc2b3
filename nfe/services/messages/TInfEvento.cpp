/*
 * Derives the event values that the record does not hold ready-made: the effective cOrgao, the
 * type's code and its description, plus the default condition text of a correction letter. The
 * type's code comes from TpEventoToCode while the descriptions live in a table here, so a new
 * event type concerns both places.
 */
#include "nfe/services/messages/TInfEvento.h"

#include "nfe/model/AccessKey.h"

namespace qv::nfe {

namespace {

// Used by SetxCondUso in place of a blank value. It is one string joined from adjacent literals,
// so each piece but the last must keep its trailing space.
const QString kCorrectionLetterCondition = QStringLiteral(
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 "
    "de dezembro de 1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de "
    "documento fiscal, desde que o erro nao esteja relacionado com: I - as variaveis que "
    "determinam o valor do imposto tais como: base de calculo, aliquota, diferenca de preco, "
    "quantidade, valor da operacao ou da prestacao; II - a correcao de dados cadastrais que "
    "implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.");

struct TEventDescription {
    TqvTpEvento type;
    const char* text;
};

using E = TqvTpEvento;

// Scanned in order by EventTypeText. Several types share one text, such as the four "Evento Fisco"
// rows, so a description cannot be turned back into its type.
const TEventDescription kDescriptions[] = {
    {E::teCCe, "Carta de Correcao"},
    {E::teCancelamento, "Cancelamento"},
    {E::teManifDestConfirmacao, "Confirmacao da Operacao"},
    {E::teManifDestCiencia, "Ciencia da Operacao"},
    {E::teManifDestDesconhecimento, "Desconhecimento da Operacao"},
    {E::teManifDestOperNaoRealizada, "Operacao nao Realizada"},
    {E::teEncerramento, "Encerramento"},
    {E::teEPEC, "EPEC"},
    {E::teInclusaoCondutor, "Inclusao Condutor"},
    {E::teMultiModal, "Registro Multimodal"},
    {E::teRegistroPassagem, "Registro de Passagem"},
    {E::teRegistroPassagemBRId, "Registro de Passagem BRId"},
    {E::teEPECNFe, "EPEC"},
    {E::teRegistroCTe, "CT-e Autorizado para NF-e"},
    {E::teRegistroPassagemNFeCancelado, "Registro de Passagem para NF-e Cancelado"},
    {E::teRegistroPassagemNFeRFID, "Registro de Passagem para NF-e RFID"},
    {E::teCTeCancelado, "CT-e Cancelado"},
    {E::teMDFeCancelado, "MDF-e Cancelado"},
    {E::teVistoriaSuframa, "Vistoria SUFRAMA"},
    {E::tePedProrrog1, "Pedido de Prorrogacao"},
    {E::tePedProrrog2, "Pedido de Prorrogacao"},
    {E::teCanPedProrrog1, "Cancelamento de Pedido de Prorrogacao"},
    {E::teCanPedProrrog2, "Cancelamento de Pedido de Prorrogacao"},
    {E::teEventoFiscoPP1, "Evento Fisco"},
    {E::teEventoFiscoPP2, "Evento Fisco"},
    {E::teEventoFiscoCPP1, "Evento Fisco"},
    {E::teEventoFiscoCPP2, "Evento Fisco"},
    {E::teRegistroPassagemNFe, "Registro de Passagem NF-e"},
    {E::teConfInternalizacao, "Confirmacao de Internalizacao da Mercadoria na SUFRAMA"},
    {E::teCTeAutorizado, "CT-e Autorizado"},
    {E::teMDFeAutorizado, "MDF-e Autorizado"},
    {E::teMDFeAutorizado2, "MDF-e Autorizado"},
    {E::teMDFeCancelado2, "MDF-e Cancelado"},
    {E::teCancelamentoPorSubstituicao, "Cancelamento por substituicao"},
    {E::teEvento110180, "Comprovante de Entrega do CT-e"},
    {E::teComprEntregaNFe, "Comprovante de Entrega da NF-e"},
    {E::teCancComprEntregaNFe, "Cancelamento Comprovante de Entrega da NF-e"},
    {E::teAtorInteressadoNFe, "Ator interessado na NF-e"},
};

} // namespace

// Trimming serves only the blank test: a value of spaces is replaced, while " text " is stored
// with its spaces. The standard text arrives only through this call; a record on which it was
// never made keeps an empty condition.
void TDetEvento::SetxCondUso(const QString& value) {
    m_xCondUso = value.trimmed().isEmpty() ? kCorrectionLetterCondition : value;
}

// With cOrgao 0 and a key that begins with 35 the result is 35; a cOrgao that is set wins even
// when the key names another state.
int TInfEvento::OrgaoCode() const {
    return cOrgao != 0 ? cOrgao : AccessKeyUFCode(chNFe);
}

QString TInfEvento::EventTypeCode() const {
    return TpEventoToCode(tpEvento);
}

QString TInfEvento::EventTypeText() const {
    for (const TEventDescription& d : kDescriptions) {
        if (d.type == tpEvento)
            return QString::fromUtf8(d.text);
    }
    // Reached for types with no row, among them the default teNaoMapeado.
    return QString();
}

} // namespace qv::nfe
