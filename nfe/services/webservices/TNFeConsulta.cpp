/*
 * Queries the status of one access key and brings the matching loaded note into line with the
 * answer. SetChave must supply the key first, since the address, header and request are derived
 * from it. TratarResposta copies the answer into the public fields, lets a cancellation take
 * precedence over the authorization protocol, then updates the note's protocol group and XML and
 * saves the files. SaveQueryEvents splits the answer's events into one file each, and ResultText
 * reports from the fields filled before.
 */
#include "nfe/services/webservices/TNFeConsulta.h"

#include "nfe/model/AccessKey.h"
#include "nfe/model/DocumentChecks.h"
#include "nfe/model/EventCodes.h"
#include "nfe/model/NFeCodes.h"
#include "nfe/model/StateCodes.h"
#include "nfe/model/TLeitor.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/services/component/EQvNFeException.h"
#include "nfe/services/component/TQvIntegrador.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/component/XmlFileText.h"
#include "nfe/services/config/TConfiguracoesNFe.h"
#include "nfe/services/messages/TConsSitNFe.h"
#include "platform/files/DataFolder.h"

namespace qv::nfe {

namespace {

// The text between the element's start tag and its end tag; empty when
// absent.
QString Content(const QString& text, const QString& name) {
    const qsizetype start = text.indexOf(QLatin1Char('<') + name);
    if (start < 0)
        return QString();
    const qsizetype open = text.indexOf(QLatin1Char('>'), start);
    // The search runs from the first start tag to the last end tag, so repeated elements come back
    // as one stretch with the tags between them included.
    const qsizetype end = text.lastIndexOf(QStringLiteral("</") + name + QLatin1Char('>'));
    // A missing end tag gives -1, which is below open, so this test covers it too, as it does an
    // element that closes itself.
    if (open < 0 || end < open)
        return QString();
    // With the start tag closing at position 10 and the end tag beginning at 25, this takes 14
    // characters from position 11.
    return text.mid(open + 1, end - open - 1);
}

} // namespace

// Running the class's own Reset here gives procEventoNFe its empty collection and the status
// fields their starting values.
TNFeConsulta::TNFeConsulta(TQvNFe& component, TNotasFiscais& notes)
    : TNFeWebService(component), NotasFiscais(notes) {
    TNFeConsulta::Reset();
}

// Stores the key as bare digits after checking it. A key that fails the check raises an exception
// and leaves the previous one in place. The early return compares with the stored digits, so the
// same key written with separators is simply checked and stored again.
void TNFeConsulta::SetChave(const QString& key) {
    if (key == chave_)
        return;
    const QString digits = OnlyDigits(key);
    if (!CheckAccessKey(digits))
        throw EQvNFeException(QStringLiteral("Chave \"") + key + QStringLiteral("\" inválida."));
    chave_ = digits;
}

void TNFeConsulta::Reset() {
    TNFeWebService::Reset();
    ServiceStatus = stConsulta;
    Layout = TLayoutNFe::layNfeConsultaProtocolo;
    RequestFileTag = QStringLiteral("ped-sit");
    ResponseFileTag = QStringLiteral("sit");
    verAplic.clear();
    xMotivo.clear();
    nProt.clear();
    versao.clear();
    XmlNFeDFe.clear();
    cStat = 0;
    dhRecbto = QDateTime();
    // The environment and state of the settings are only starting values: DefinirURL replaces them
    // before the request, and TratarResposta replaces them with the answer's. protNFe.tpAmb copies
    // tpAmb, so this assignment has to come first. The key in chave_ is kept by this override.
    tpAmb = NFeSettings.WebServices().Ambiente;
    cUF = NFeSettings.WebServices().UFCodigo();
    protNFe.tpAmb = tpAmb;
    protNFe.verAplic.clear();
    protNFe.chNFe.clear();
    protNFe.dhRecbto = QDateTime();
    protNFe.nProt.clear();
    protNFe.digVal.clear();
    protNFe.cStat = 0;
    protNFe.xMotivo.clear();
    protNFe.versao.clear();
    protNFe.cMsg = 0;
    protNFe.xMsg.clear();
    retCancNFe = TRetCancNFe();
    procEventoNFe = std::make_unique<TRetEventoNFeCollection>();
}

void TNFeConsulta::DefinirURL() {
    VersaoDados.clear();
    URL.clear();
    const TqvModeloDF model = ModelFromKey(chave_);
    // The state comes from the key, not from the settings: a key beginning with 35 is looked up
    // under state 35 wherever the program is configured to run. The environment follows the first
    // loaded note, and the configured one serves when no note is loaded. DefinirDadosMsg sends
    // this same tpAmb.
    cUF = AccessKeyUFCode(chave_);
    tpAmb = NotasFiscais.Count() == 0 ? NFeSettings.WebServices().Ambiente
                                      : NotasFiscais.NoteAt(0).Document.ide.tpAmb;
    LookupService(ModelToPrefix(model), StatePart(CUFToUF(cUF)), tpAmb,
                  VersaoDFToNumber(NFeSettings.Geral().VersaoDF));
}

void TNFeConsulta::DefinirServicoEAction() {
    const TGeralConfNFe& general = NFeSettings.Geral();
    if (general.VersaoDF == TqvVersaoDF::ve400) {
        DefaultServiceAndAction(QStringLiteral("NFeConsultaProtocolo4"),
                                QStringLiteral("nfeConsultaNF"));
    } else if (NFeSettings.WebServices().UFCodigo() == 29 &&
               general.ModeloDF() == TqvModeloDF::moNFe && general.VersaoDF == TqvVersaoDF::ve310 &&
               general.FormaEmissao == TqvTipoEmissao::teNormal) {
        Servico = ServicePrefix() + QStringLiteral("NfeConsulta");
        SoapAction = Servico;
    } else {
        Servico = ServicePrefix() + QStringLiteral("NfeConsulta2");
        SoapAction = Servico;
    }
}

// The header's state is read from the key as in DefinirURL, so header and address agree.
QString TNFeConsulta::UFHeaderText() {
    return QStringLiteral("<cUF>") + QString::number(AccessKeyUFCode(chave_)) +
           QStringLiteral("</cUF>");
}

// Uses the tpAmb and VersaoDados left by DefinirURL, so it must run after it.
void TNFeConsulta::DefinirDadosMsg() {
    TConsSitNFe request;
    request.tpAmb = tpAmb;
    request.chNFe = chave_;
    request.Versao = VersaoDados;
    ApplyWriterOptions(request.Gerador.Opcoes);
    request.WriteXml();
    DadosMsg = request.Gerador.ArquivoFormatoXML;
}

void TNFeConsulta::PrepareIntegrator() {
    PrepareIntegratorFor(QStringLiteral("NfeConsulta2Soap12"));
}

// Returns true when the answer's overall status is a processed or cancelled one. The public fields
// are filled before that is decided, so a caller can read the reason after a false result too. The
// note is changed only after the status, the key and, when enabled, the digest have been checked.
bool TNFeConsulta::TratarResposta() {
    ReadAnswer({QStringLiteral("NfeConsultaNF2Result"), QStringLiteral("NfeConsultaNFResult"),
                QStringLiteral("nfeResultMsg")});
    TRetConsSitNFe answer;
    answer.Leitor.Arquivo = AnswerXml;
    ReadWhole(answer);

    bool cancelled = false;
    QString events;
    versao = answer.versao;
    tpAmb = answer.tpAmb;
    verAplic = answer.verAplic;
    cStat = answer.cStat;
    xMotivo = answer.xMotivo;
    cUF = answer.cUF;
    Msg = xMotivo;

    // A cancellation record supplies the protocol number and date and blocks the authorization
    // protocol further down. Cancellation events, read later, overwrite it in turn.
    if (answer.retCancNFe.cStat > 0) {
        retCancNFe = answer.retCancNFe;
        cancelled = true;
        nProt = retCancNFe.nProt;
        dhRecbto = retCancNFe.dhRecbto;
        Msg = answer.xMotivo;
    }

    const TProcNFe& protocol = answer.protNFe;
    protNFe.tpAmb = protocol.tpAmb;
    protNFe.verAplic = protocol.verAplic;
    protNFe.chNFe = protocol.chNFe;
    protNFe.dhRecbto = protocol.dhRecbto;
    protNFe.nProt = protocol.nProt;
    protNFe.digVal = protocol.digVal;
    protNFe.cStat = protocol.cStat;
    protNFe.xMotivo = protocol.xMotivo;
    protNFe.versao = protocol.versao;
    protNFe.cMsg = protocol.cMsg;
    protNFe.xMsg = protocol.xMsg;

    if (answer.procEventoNFe && answer.procEventoNFe->Count() > 0) {
        // The collection changes owner here, so the code below must read events from the member
        // and no longer from answer.
        procEventoNFe = std::move(answer.procEventoNFe);
        for (int i = 0; i < procEventoNFe->Count(); ++i) {
            const TRetEventoNFe& event = procEventoNFe->ItemAt(i).RetEventoNFe;
            for (int j = 0; j < event.retEvento.Count(); ++j) {
                const TRetInfEvento& item = event.retEvento.ItemAt(j).RetInfEvento;
                // Both kinds of cancellation count. There is no break, so with several such events
                // the last one in the answer decides nProt, dhRecbto and Msg.
                if (item.tpEvento == TqvTpEvento::teCancelamento ||
                    item.tpEvento == TqvTpEvento::teCancelamentoPorSubstituicao) {
                    cancelled = true;
                    nProt = item.nProt;
                    dhRecbto = item.dhRegEvento;
                    Msg = item.xMotivo;
                }
            }
        }
    }
    // The authorization's number and date are taken only without a cancellation, since they would
    // otherwise hide the cancellation's own.
    if (!cancelled && !protocol.nProt.isEmpty()) {
        nProt = protocol.nProt;
        dhRecbto = protocol.dhRecbto;
        Msg = protocol.xMotivo;
    }

    const bool result = TQvNFe::IsProcessedStatus(cStat) || TQvNFe::IsCancelledStatus(cStat);
    if (!result)
        return false;

    const TArquivosConfNFe& files = NFeSettings.Arquivos();
    if (AnswerXml.contains(QLatin1String("<procEventoNFe"))) {
        const qsizetype start = AnswerXml.indexOf(QLatin1String("<procEventoNFe"));
        const qsizetype end = AnswerXml.indexOf(QLatin1String("</retConsSitNFe"), start);
        // The stretch runs from the first event to the end tag of the answer, so it holds all
        // events in a row. If that end tag is absent, the length -1 takes the rest of the text.
        events = AnswerXml.mid(start, end < 0 ? -1 : end - start);
    }

    // With no notes loaded there is nothing to update, but the events can still be saved. When
    // notes are loaded and none has this key, the method ends below without saving anything.
    if (NotasFiscais.Count() == 0) {
        if (ExtractEvents && files.Salvar && !events.isEmpty())
            SaveQueryEvents(events);
        return result;
    }

    NotaFiscal* note = nullptr;
    for (int i = 0; i < NotasFiscais.Count() && !note; ++i) {
        if (NotasFiscais.NoteAt(i).KeyDigits() == chave_)
            note = &NotasFiscais.NoteAt(i);
    }
    if (!note)
        return result;

    // An update starts from the presence of a protocol in the answer. A cancelled status withdraws
    // it unless AtualizarXMLCancelado is on, but a protocol whose own status is processed brings
    // it back. So a cancelled note with the setting off still receives its original authorization
    // protocol.
    bool update = !answer.XmlProtNFe.isEmpty();
    if (TQvNFe::IsCancelledStatus(cStat) && !NFeSettings.Geral().AtualizarXMLCancelado)
        update = false;
    if (!update && TQvNFe::IsProcessedStatus(protocol.cStat))
        update = true;

    // The digests are compared only when both sides have one. The check stands before the first
    // write to the note, so a mismatch raised here leaves the note as it was.
    if (NFeSettings.Geral().ValidarDigest && !protocol.digVal.isEmpty() &&
        !note->Document.Signature.DigestValue.isEmpty() &&
        protocol.digVal.toUpper() != note->Document.Signature.DigestValue.toUpper())
        RaiseDigestMismatch(note->KeyDigits());

    // The status is recorded even without an update. In the protocol branch below it is replaced
    // by the protocol's own status.
    note->Document.procNFe.cStat = cStat;
    if (update) {
        TProcNFe& group = note->Document.procNFe;
        // For a cancelled note the group takes the answer's status and the nProt and dhRecbto
        // chosen above, which are the cancellation's when one was found, and the XML is generated
        // anew from the document.
        if (TQvNFe::IsCancelledStatus(cStat) && NFeSettings.Geral().AtualizarXMLCancelado) {
            group.tpAmb = answer.tpAmb;
            group.verAplic = answer.verAplic;
            group.chNFe = answer.chNFe;
            group.dhRecbto = dhRecbto;
            group.nProt = nProt;
            group.digVal = protocol.digVal;
            group.cStat = cStat;
            group.xMotivo = answer.xMotivo;
            group.versao = protocol.versao;
            note->GenerateXml();
        } else {
            group.tpAmb = protocol.tpAmb;
            group.verAplic = protocol.verAplic;
            group.chNFe = protocol.chNFe;
            group.dhRecbto = protocol.dhRecbto;
            group.nProt = protocol.nProt;
            group.digVal = protocol.digVal;
            group.cStat = protocol.cStat;
            group.xMotivo = protocol.xMotivo;
            group.versao = protocol.versao;
            group.cMsg = protocol.cMsg;
            group.xMsg = protocol.xMsg;
            TProcNFe builder;
            ApplyWriterOptions(builder.Gerador.Opcoes);
            // The note's present text is joined with the protocol rather than generated again. Its
            // XML declaration has to go because a declaration may stand only at the very start of
            // a document.
            builder.NfeXml = WithoutDeclaration(note->CurrentXml());
            builder.ProtocolXml =
                QString(answer.XmlProtNFe).replace(QLatin1Char('\''), QLatin1Char('"'));
            builder.versao = protocol.versao.isEmpty() ? VersaoDados : protocol.versao;
            // If the join fails, the note keeps its previous XML, while the protocol group above
            // has already been changed.
            if (builder.BuildXml())
                note->SetCurrentXml(builder.Gerador.ArquivoFormatoXML);
        }
    }

    XmlNFeDFe.clear();
    // Built after the update because it takes the content of nfeProc from the note's current XML.
    // Without events in the answer the text stays empty, and no NFeDFe file is written below.
    if (!Content(AnswerXml, QStringLiteral("procEventoNFe")).trimmed().isEmpty()) {
        XmlNFeDFe = kUtf8Declaration + QStringLiteral("<NFeDFe><procNFe versao=\"") + versao +
                    QStringLiteral("\">") + Content(note->CurrentXml(), QStringLiteral("nfeProc")) +
                    QStringLiteral("</procNFe><procEventoNFe versao=\"") + versao +
                    QStringLiteral("\">") + events + QStringLiteral("</procEventoNFe></NFeDFe>");
    }

    if (files.Salvar && update) {
        // The issue date chooses the folder only when the setting asks for it; otherwise a null
        // date is passed.
        const QDateTime date =
            NFeSettings.Arquivos().EmissaoPathNFe ? note->Document.ide.dhEmi : QDateTime();
        const QString folder = qv::WithTrailingSlash(NFeSettings.Arquivos().DocumentFolder(
            note->Document.emit.CNPJ_CPF, note->Document.emit.IE, date, note->Document.ide.mod));
        if (!XmlNFeDFe.isEmpty())
            NFe().SaveXmlFile(folder + chave_ + QStringLiteral("-NFeDFe.xml"), XmlNFeDFe);
        SaveProcessedNote(*note);
        if (ExtractEvents)
            SaveQueryEvents(events);
    }
    return result;
}

// Takes the text by value because the loop consumes it, cutting off one event per turn. It stops
// at the first stretch without a complete event, so a truncated last event is not saved.
void TNFeConsulta::SaveQueryEvents(QString events) {
    const QString endTag = QStringLiteral("</procEventoNFe>");
    while (!events.isEmpty()) {
        const qsizetype start = events.indexOf(QLatin1String("<procEventoNFe"));
        const qsizetype end = events.indexOf(endTag);
        if (start < 0 || end < start)
            break;
        const QString event = events.mid(start, end + endTag.size() - start);
        events = events.mid(end + endTag.size());

        const qsizetype open = event.indexOf(QLatin1Char('>'));
        // Drops the event's own start and end tags. For an event of 46 characters whose start tag
        // closes at position 28, with a 16-character end tag, one character of content remains: 46
        // - 16 - 28 - 1. The content is then wrapped in a new start tag carrying the answer's
        // version and the namespace.
        const QString content = event.mid(open + 1, event.size() - endTag.size() - open - 1);
        const QString document = QStringLiteral("<procEventoNFe versao=\"") + versao +
                                 QStringLiteral("\" xmlns=\"") + NFe().DocumentNamespace() +
                                 QStringLiteral("\">") + content + endTag;
        // The file is named by the event's own id: its digits only, so that
        // no text of the answer can lead the file out of its folder.
        QString id;
        const qsizetype idAt = content.indexOf(QLatin1String("Id="));
        if (idAt >= 0)
            id = OnlyDigits(content.mid(idAt + 5, 54));
        if (id.size() != 52)
            id = TDFeWebService::FilePrefix();

        TLeitor reader;
        // The reader works on this event's content alone, so type, CNPJ and moment cannot come
        // from a neighbouring event.
        reader.Arquivo = content;
        reader.Grupo = content;
        bool ok = false;
        const TqvTpEvento type =
            TextToTpEvento(ok, reader.ReadField(fkText, QStringLiteral("tpEvento")).toString());
        const QString cnpj = reader.ReadField(fkText, QStringLiteral("CNPJ")).toString();
        // The event's own month on the shop's clock, not the query's.
        const QDateTime moment =
            reader.ReadField(fkDateTime, QStringLiteral("dhEvento")).toDateTime();
        const QString folder = qv::WithTrailingSlash(
            NFeSettings.Arquivos().EventFolder(type, cnpj, QString(), moment));
        NFe().SaveXmlFile(folder + id + QStringLiteral("-procEventoNFe.xml"), document);
    }
}

QString TNFeConsulta::ResultText() {
    // Nine placeholders are filled in a single pass, so percent signs in the server's text stay as
    // they are. The protocol number and digest are appended afterwards.
    return QStringLiteral("Versão Layout: %1 \r\nIdentificador: %2 \r\nAmbiente: %3 \r\n"
                          "Versão Aplicativo: %4 \r\nStatus Código: %5 \r\n"
                          "Status Descrição: %6 \r\nUF: %7 \r\nChave Acesso: %8 \r\n"
                          "Recebimento: %9 \r\n")
               .arg(versao, chave_, TpAmbToText(tpAmb), verAplic, QString::number(cStat), xMotivo,
                    CUFToUF(cUF), chave_, DateTimeText(dhRecbto, false)) +
           QStringLiteral("Protocolo: ") + nProt + QStringLiteral(" \r\nDigest Value: ") +
           protNFe.digVal + QStringLiteral(" \r\n");
}

} // namespace qv::nfe
