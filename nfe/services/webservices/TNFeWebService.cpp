/*
 * Holds what the NF-e services share around a request: finding the address, saving and restoring
 * connection settings, sending, cutting the answer out of the SOAP text and putting a protocol
 * into a note. Derived classes fill in the message and call ReadAnswer first when they treat a
 * response. Prepare and Finish form a pair, since one saves what the other restores. ApplyProtocol
 * is the common end of the synchronous send and the receipt polling, and may save the note to
 * disk.
 */
#include "nfe/services/webservices/TNFeWebService.h"

#include "nfe/model/AccessKey.h"
#include "nfe/model/EQvDFeException.h"
#include "nfe/model/TGeradorOpcoes.h"
#include "nfe/model/TProcNFe.h"
#include "nfe/model/TTimeZoneConf.h"
#include "nfe/model/XmlFieldText.h"
#include "nfe/services/component/EQvNFeException.h"
#include "nfe/services/component/TQvIntegrador.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/component/XmlFileText.h"
#include "nfe/services/config/TConfiguracoesNFe.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace qv::nfe {

TNFeWebService::TNFeWebService(TQvNFe& component)
    : TDFeWebService(&component), NFeSettings(component.Configuracoes()), nfe_(component) {}

// Sets ServiceStatus to 0, so a derived Reset has to call this first and set its own status
// afterwards.
void TNFeWebService::Reset() {
    TDFeWebService::Reset();
    ServiceStatus = 0;
    nfe_.SSL().UseCertificateHTTP = true;
}

bool TNFeWebService::Layout400() const {
    return NFeSettings.Geral().VersaoDF == TqvVersaoDF::ve400;
}

void TNFeWebService::Prepare() {
    TDFeWebService::Prepare();
    SavedSSLType = nfe_.SSL().SSLType;
    SavedHeaderTag = HeaderTag;
    if (Layout400())
        HeaderTag.clear();
    nfe_.SetStatus(ServiceStatus);
}

void TNFeWebService::Finish() {
    nfe_.SSL().SSLType = SavedSSLType;
    HeaderTag = SavedHeaderTag;
    nfe_.SetStatus(0);
}

// QString::number does not follow the locale, so 4 becomes 4.00 with a point on every machine.
QString TNFeWebService::VersionText(double version) {
    return QString::number(version, 'f', 2);
}

// For an invalid moment the caller chooses between empty text and the fixed date 30/12/1899.
QString TNFeWebService::DateTimeText(const QDateTime& moment, bool emptyWhenNull) {
    if (!moment.isValid())
        return emptyWhenNull ? QString() : QStringLiteral("30/12/1899 00:00:00");
    return moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// In either SVC contingency the contingency authority takes the place of the state, whatever
// letters were passed in.
QString TNFeWebService::StatePart(const QString& stateLetters) const {
    switch (NFeSettings.Geral().FormaEmissao) {
    case TqvTipoEmissao::teSVCAN:
        return QStringLiteral("SVC-AN");
    case TqvTipoEmissao::teSVCRS:
        return QStringLiteral("SVC-RS");
    default:
        return stateLetters;
    }
}

void TNFeWebService::LookupService(const QString& modelLiteral, const QString& statePart,
                                   TqvTipoAmbiente environment, double version) {
    nfe_.LookupService(modelLiteral, statePart, environment, LayoutToServiceName(Layout), version,
                       URL, Servico, SoapAction);
    VersaoDados = VersionText(version);
}

// The old values are cleared first because DefaultServiceAndAction keeps whatever is not empty; a
// service left from an earlier request would otherwise be used again.
void TNFeWebService::DefinirURL() {
    VersaoDados.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    double version = VersaoDFToNumber(NFeSettings.Geral().VersaoDF);
    nfe_.LookupNFeService(Layout, version, URL, Servico, SoapAction);
    VersaoDados = VersionText(version);
}

// The service has to be settled first, as the default action is built from it. With both empty,
// NFeStatusServico4 and nfeStatusServicoNF give an action that ends in
// NFeStatusServico4/nfeStatusServicoNF.
void TNFeWebService::DefaultServiceAndAction(const QString& service, const QString& action) {
    if (Servico.isEmpty())
        Servico = ServicePrefix() + service;
    if (SoapAction.isEmpty())
        SoapAction = Servico + QLatin1Char('/') + action;
}

QString TNFeWebService::GerarVersaoDadosSoap() {
    // Normally DefinirURL has already set the version; the lookup here is for the case where it is
    // still empty.
    if (VersaoDados.isEmpty())
        VersaoDados = nfe_.ServiceVersionText(Layout);
    return QStringLiteral("<versaoDados>") + VersaoDados + QStringLiteral("</versaoDados>");
}

void TNFeWebService::PrepareIntegrator() {
    TDFeWebService::PrepareIntegrator();
    if (HasIntegrator())
        nfe_.Integrador()->NomeComponente = ModelToPrefix(NFeSettings.Geral().ModeloDF()).toUpper();
}

void TNFeWebService::SetIntegratorMethod(const QString& method) {
    if (HasIntegrator())
        nfe_.Integrador()->SetMethodName(method, NFeSettings.WebServices().Ambiente ==
                                                     TqvTipoAmbiente::taHomologacao);
}

void TNFeWebService::PrepareIntegratorFor(const QString& method) {
    // The qualified name matters: derived classes call this method from their own
    // PrepareIntegrator, and a virtual call would lead back there without end.
    TNFeWebService::PrepareIntegrator();
    if (!HasIntegrator())
        return;
    nfe_.Integrador()->SetParameter(QStringLiteral("versaoDados"),
                                    VersaoDFToText(NFeSettings.Geral().VersaoDF));
    SetIntegratorMethod(method);
}

void TNFeWebService::Transmit() {
    TQvIntegrador* integrador = nfe_.Integrador();
    if (!integrador || NFeSettings.Geral().ModeloDF() != TqvModeloDF::moNFe) {
        TDFeWebService::Transmit();
        return;
    }
    // NF-e requests never go through the integrator.
    nfe_.SetIntegrador(nullptr);
    // Puts the integrator back when the method ends, also when the transmission throws; otherwise
    // later NFC-e requests would go out without it.
    struct Reattach {
        TQvNFe& nfe;
        TQvIntegrador* integrador;
        ~Reattach() { nfe.SetIntegrador(integrador); }
    } reattach{nfe_, integrador};
    TDFeWebService::Transmit();
}

void TNFeWebService::ApplyWriterOptions(TGeradorOpcoes& options) {
    const TGeralConfNFe& general = NFeSettings.Geral();
    options.FormatoAlerta = general.FormatoAlerta();
    options.RetirarAcentos = general.RetirarAcentos;
    options.RetirarEspacos = general.RetirarEspacos;
    options.IdentarXML = general.IdentarXML;
    // This does not go into options: it copies the configured time zone to the object that
    // GetTimeZoneConf returns, so the effect reaches beyond the one writer.
    GetTimeZoneConf().Assign(NFeSettings.WebServices().TimeZoneConf);
    options.QuebraLinha = NFeSettings.WebServices().QuebradeLinha;
}

void TNFeWebService::RaiseDigestMismatch(const QString& keyDigits) {
    throw EQvNFeException(QStringLiteral("DigestValue do documento ") + keyDigits +
                          QStringLiteral(" não confere."));
}

// The digest is compared before anything is written, so a mismatch throws with the note unchanged.
// A protocol without a digest is accepted without the comparison.
void TNFeWebService::ApplyProtocol(NotaFiscal& note, const Protocol& protocol) {
    if (NFeSettings.Geral().ValidarDigest && !protocol.digVal.isEmpty() &&
        protocol.digVal != note.Document.Signature.DigestValue)
        RaiseDigestMismatch(note.KeyDigits());

    TProcNFe& group = note.Document.procNFe;
    group.tpAmb = protocol.tpAmb;
    group.verAplic = protocol.verAplic;
    group.chNFe = protocol.chNFe;
    group.dhRecbto = protocol.dhRecbto;
    group.nProt = protocol.nProt;
    group.digVal = protocol.digVal;
    group.cStat = protocol.cStat;
    group.xMotivo = protocol.xMotivo;
    group.cMsg = protocol.cMsg;
    group.xMsg = protocol.xMsg;
    // A note that is not confirmed keeps the status and reason just copied, but its XML stays as
    // it was and nothing is saved.
    if (!TQvNFe::IsConfirmedStatus(protocol.cStat))
        return;

    TProcNFe builder;
    ApplyWriterOptions(builder.Gerador.Opcoes);
    // The signed note becomes part of a larger document, and an XML declaration is allowed only at
    // the very start of one.
    builder.NfeXml = WithoutDeclaration(note.GetSignedXml());
    builder.ProtocolXml = protocol.Xml;
    builder.versao = VersaoDados;
    builder.BuildXml();
    // Has to come before the saving below, which writes CurrentXml to an existing file.
    note.SetCurrentXml(builder.Gerador.ArquivoFormatoXML);

    const TArquivosConfNFe& files = NFeSettings.Arquivos();
    // Salvar switches saving on as a whole; SalvarApenasNFeProcessadas then limits it to processed
    // notes.
    if (files.Salvar && (!files.SalvarApenasNFeProcessadas || note.IsProcessed()))
        SaveProcessedNote(note);
}

void TNFeWebService::SaveProcessedNote(NotaFiscal& note) {
    QString written;
    // A denied note never takes the place of a file among the notes: it
    // goes to its own folder.
    if (!note.IsDenied() && !note.FileName().isEmpty() && QFile::exists(note.FileName())) {
        nfe_.SaveXmlFile(note.FileName(), note.CurrentXml());
        written = note.FileName();
    }
    // Saves in the regular way when no existing file was updated, and also when the file just
    // updated is not at the note's regular path. In the second case the document ends up in both
    // places.
    if (written.isEmpty() || note.FullFileName() != written)
        note.SaveXml();
}

// Only 55 and 65 are recognised; a blank key or another model falls back to the configured one.
TqvModeloDF TNFeWebService::ModelFromKey(const QString& key) const {
    if (!key.trimmed().isEmpty()) {
        const QString model = AccessKeyModel(key);
        if (model == QLatin1String("55"))
            return TqvModeloDF::moNFe;
        if (model == QLatin1String("65"))
            return TqvModeloDF::moNFCe;
    }
    return NFeSettings.Geral().ModeloDF();
}

// The names are tried in the order given, and the first element with content wins. An empty
// element ends the search for its name and moves on to the next name, while one without a closing
// tag only moves on to the next occurrence.
QString TNFeWebService::ExtractElementContent(const QString& soap, const QStringList& names) {
    for (const QString& name : names) {
        const QRegularExpression start(QStringLiteral("<([A-Za-z_][\\w.-]*:)?") +
                                           QRegularExpression::escape(name) +
                                           QStringLiteral("(\\s[^>]*)?>"),
                                       QRegularExpression::CaseInsensitiveOption);
        QRegularExpressionMatchIterator it = start.globalMatch(soap);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            // The attribute part of the pattern also accepts a slash, so a self-closing element
            // matches as an opening tag. It has no content and no closing tag of its own.
            if (match.captured(0).endsWith(QLatin1String("/>")))
                continue;
            // The closing tag must carry the same prefix as the opening one: for ns:nfeResultMsg
            // the search is for the closing tag of ns:nfeResultMsg.
            const QString endTag = QStringLiteral("</") + match.captured(1) + name;
            const qsizetype from = match.capturedEnd(0);
            qsizetype end = soap.indexOf(endTag, from, Qt::CaseInsensitive);
            // A longer name can begin with the one sought, as nfeAutorizacaoLoteResult begins with
            // nfeAutorizacaoLote. Only a following bracket or space shows that the name ends
            // there.
            while (end >= 0) {
                const qsizetype after = end + endTag.size();
                if (after < soap.size() &&
                    (soap.at(after) == QLatin1Char('>') || soap.at(after).isSpace()))
                    break;
                end = soap.indexOf(endTag, after, Qt::CaseInsensitive);
            }
            if (end < 0)
                continue;
            const QString content = soap.mid(from, end - from).trimmed();
            if (!content.isEmpty())
                return content;
            break;
        }
    }
    return QString();
}

// The order matters: the check for whole XML must come after decoding, because escaped markup is
// plain text to a parser and would pass even if its end were cut off.
void TNFeWebService::ReadAnswer(const QStringList& resultNames) {
    AnswerXml = ExtractElementContent(RawResponse, resultNames);
    RequireAnswer();
    AnswerXml = DecodeAnswerText(AnswerXml);
    if (!IsWholeXml(AnswerXml))
        RaiseUnreadable();
}

bool TNFeWebService::IsWholeXml(const QString& text) {
    // Letter entities (&ccedil;) are how some authorities write accents:
    // no sign of a broken transfer.
    static const QRegularExpression letterEntity(
        QStringLiteral("&(?!(?:amp|lt|gt|quot|apos);)[A-Za-z][A-Za-z0-9]*;"));
    QString content = text.trimmed();
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    if (content.startsWith(QLatin1String("<?xml"))) {
        const qsizetype end = content.indexOf(QLatin1String("?>"));
        if (end < 0)
            return false;
        // A declaration may stand only at the start of a document and would be an error inside the
        // root added below, so it is removed from this copy, as is a byte order mark.
        content.remove(0, end + 2);
    }
    content.replace(letterEntity, QStringLiteral(" "));
    // One root around it: a message may come as more than one element.
    QXmlStreamReader reader(QStringLiteral("<r>") + content + QStringLiteral("</r>"));
    // The answer was cut out of its envelope, so a prefix it uses may have been declared on an
    // element that is gone. With namespace processing on, that would count as an error.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

void TNFeWebService::RaiseUnreadable() const {
    throw EQvDFeException(QStringLiteral("Resposta do webservice ilegível (") + ServiceTitle() +
                          QStringLiteral("): veio vazia ou incompleta."));
}

QString TNFeWebService::ServiceTitle() const {
    switch (Layout) {
    case TLayoutNFe::layNfeStatusServico:
        return QStringLiteral("Consulta Status Serviço");
    case TLayoutNFe::layNfeRecepcao:
    case TLayoutNFe::layNfeAutorizacao:
        return QStringLiteral("Autorização de Lote");
    case TLayoutNFe::layNfeRetRecepcao:
    case TLayoutNFe::layNfeRetAutorizacao:
        return QStringLiteral("Consulta Recibo de Lote");
    case TLayoutNFe::layNfeConsultaProtocolo:
        return QStringLiteral("Consulta Protocolo");
    case TLayoutNFe::layNfeInutilizacao:
        return QStringLiteral("Inutilização");
    case TLayoutNFe::layNfeConsultaCadastro:
        return QStringLiteral("Consulta Cadastro");
    case TLayoutNFe::layRecepcaoEvento:
    case TLayoutNFe::layRecepcaoEventoUF:
    case TLayoutNFe::layRecepcaoEventoAN:
    case TLayoutNFe::layEventoEPEC:
        return QStringLiteral("Recepção de Evento");
    case TLayoutNFe::layAdministrarCSCNFCe:
        return QStringLiteral("Administrar CSC da NFC-e");
    case TLayoutNFe::layNFeDistribuicaoDFe:
        return QStringLiteral("Distribuição de DFe");
    default:
        return LayoutToServiceName(Layout);
    }
}

// Some answers carry their XML as escaped text inside the result element. Text that already starts
// with a tag is left alone, since entities in it belong to its content and unescaping them would
// break the markup.
QString TNFeWebService::DecodeAnswerText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('<')) || !trimmed.contains(QLatin1String("&lt;")))
        return text;
    return XmlUnescape(trimmed);
}

} // namespace qv::nfe
