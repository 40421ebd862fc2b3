/*
 * Sends a batch of note events and ties each answer back to the event it belongs to. DefinirURL
 * takes the destination from the first event; DefinirDadosMsg then writes the batch, cuts it into
 * single events, signs them one by one and checks the joined text against the schemas.
 * TratarResposta goes back to that signed text and combines it with the answer into one processed
 * document per registered event. Position links these steps: event i is also piece i and signed
 * group i + 1, so the event list must not be reordered or changed between sending and reading the
 * answer.
 */
#include "nfe/services/webservices/TNFeEnvEvento.h"

#include "nfe/model/AccessKey.h"
#include "nfe/model/StateCodes.h"
#include "nfe/model/TLeitor.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/services/component/EQvNFeException.h"
#include "nfe/services/component/TQvIntegrador.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/component/XmlFileText.h"
#include "nfe/services/config/TConfiguracoesNFe.h"
#include "platform/files/DataFolder.h"
#include "platform/locale/NumberFormat.h"

namespace qv::nfe {

namespace {

// The blank after the name keeps longer element names that begin the same way from matching. It
// also means the element is found only when an attribute follows on the same line.
const QString kEventStart = QStringLiteral("<evento ");
const QString kEventEnd = QStringLiteral("</evento>");

// The evento elements of a written request, in order.
QStringList EventPieces(const QString& request) {
    QStringList pieces;
    qsizetype from = request.indexOf(kEventStart);
    while (from >= 0) {
        const qsizetype end = request.indexOf(kEventEnd, from);
        // An element without its closing tag ends the scan, and the pieces found so far are still
        // returned.
        if (end < 0)
            break;
        pieces << request.mid(from, end + kEventEnd.size() - from);
        from = request.indexOf(kEventStart, end);
    }
    return pieces;
}

// Returns what stands between the first opening tag and the last closing tag of the name, without
// the tags. For detEvento, <detEvento versao="1.00"><xJust>a</xJust></detEvento> gives
// <xJust>a</xJust>. A group that is absent or unclosed gives an empty string. The opening test
// matches only the beginning of a name, so a longer name standing earlier would be taken instead.
QString GroupContent(const QString& text, const QString& name) {
    const qsizetype start = text.indexOf(QLatin1Char('<') + name);
    const qsizetype open = start < 0 ? -1 : text.indexOf(QLatin1Char('>'), start);
    const qsizetype end = text.lastIndexOf(QStringLiteral("</") + name + QLatin1Char('>'));
    if (open < 0 || end < open)
        return QString();
    return text.mid(open + 1, end - open - 1);
}

// The details the type carries, copied from the caller's event.
void CopyDetails(TqvTpEvento type, const TDetEvento& from, TDetEvento& to) {
    // The author fields are shared by several event types, and each case that carries them calls
    // this first.
    auto author = [&] {
        to.cOrgaoAutor = from.cOrgaoAutor;
        to.tpAutor = from.tpAutor;
        to.verAplic = from.verAplic;
    };
    switch (type) {
    case TqvTpEvento::teCCe:
        to.xCorrecao = from.xCorrecao;
        to.SetxCondUso(from.xCondUso());
        break;
    case TqvTpEvento::teCancelamento:
        to.nProt = from.nProt;
        to.xJust = from.xJust;
        break;
    case TqvTpEvento::teManifDestOperNaoRealizada:
        to.xJust = from.xJust;
        break;
    case TqvTpEvento::teEPECNFe:
        author();
        to.dhEmi = from.dhEmi;
        to.tpNF = from.tpNF;
        to.IE = from.IE;
        to.dest = from.dest;
        to.vNF = from.vNF;
        to.vICMS = from.vICMS;
        to.vST = from.vST;
        break;
    case TqvTpEvento::tePedProrrog1:
    case TqvTpEvento::tePedProrrog2:
        to.nProt = from.nProt;
        // Items are appended, so the target must start empty, as it does for the new event
        // DefinirDadosMsg passes in.
        for (int i = 0; i < from.itemPedido.Count(); ++i) {
            TitemPedidoCollectionItem& item = to.itemPedido.AppendItem();
            item.numItem = from.itemPedido.ItemAt(i).numItem;
            item.qtdeItem = from.itemPedido.ItemAt(i).qtdeItem;
        }
        break;
    case TqvTpEvento::teCanPedProrrog1:
    case TqvTpEvento::teCanPedProrrog2:
        to.idPedidoCancelado = from.idPedidoCancelado;
        to.nProt = from.nProt;
        break;
    case TqvTpEvento::teCancelamentoPorSubstituicao:
        author();
        to.nProt = from.nProt;
        to.xJust = from.xJust;
        to.chNFeRef = from.chNFeRef;
        break;
    case TqvTpEvento::teComprEntregaNFe:
        author();
        to.dhEntrega = from.dhEntrega;
        to.nDoc = from.nDoc;
        to.xNome = from.xNome;
        to.latGPS = from.latGPS;
        to.longGPS = from.longGPS;
        to.hashComprovante = from.hashComprovante;
        to.dhHashComprovante = from.dhHashComprovante;
        break;
    case TqvTpEvento::teCancComprEntregaNFe:
        author();
        to.nProtEvento = from.nProtEvento;
        break;
    case TqvTpEvento::teAtorInteressadoNFe:
        author();
        for (int i = 0; i < from.autXML.Count(); ++i)
            to.autXML.AppendItem().CNPJCPF = from.autXML.ItemAt(i).CNPJCPF;
        to.tpAutorizacao = from.tpAutorizacao;
        to.SetxCondUso(from.xCondUso());
        break;
    // Types without a case, such as teManifDestConfirmacao, have no details copied and keep the
    // defaults of the new event.
    default:
        break;
    }
}

} // namespace

bool TNFeEnvEvento::Registered(int cStat) {
    return cStat == 135 || cStat == 136 || cStat == 155;
}

TNFeEnvEvento::TNFeEnvEvento(TQvNFe& component, TEventoNFe& events)
    : TNFeWebService(component), EventoNFe(events) {
    TNFeEnvEvento::Reset();
}

TSchemaNFe TNFeEnvEvento::EventSchema(TqvTpEvento type) {
    switch (type) {
    case TqvTpEvento::teCCe:
        return TSchemaNFe::schEnvCCe;
    case TqvTpEvento::teCancelamento:
        return TSchemaNFe::schcancNFe;
    case TqvTpEvento::teManifDestConfirmacao:
        return TSchemaNFe::schManifDestConfirmacao;
    case TqvTpEvento::teManifDestCiencia:
        return TSchemaNFe::schManifDestCiencia;
    case TqvTpEvento::teManifDestDesconhecimento:
        return TSchemaNFe::schManifDestDesconhecimento;
    case TqvTpEvento::teManifDestOperNaoRealizada:
        return TSchemaNFe::schManifDestOperNaoRealizada;
    case TqvTpEvento::teEPECNFe:
        return TSchemaNFe::schEnvEPEC;
    case TqvTpEvento::tePedProrrog1:
        return TSchemaNFe::schPedProrrog1;
    case TqvTpEvento::tePedProrrog2:
        return TSchemaNFe::schPedProrrog2;
    case TqvTpEvento::teCanPedProrrog1:
        return TSchemaNFe::schCanPedProrrog1;
    case TqvTpEvento::teCanPedProrrog2:
        return TSchemaNFe::schCanPedProrrog2;
    case TqvTpEvento::teCancelamentoPorSubstituicao:
        return TSchemaNFe::schCancSubst;
    case TqvTpEvento::teComprEntregaNFe:
        return TSchemaNFe::schCompEntrega;
    case TqvTpEvento::teCancComprEntregaNFe:
        return TSchemaNFe::schCancCompEntrega;
    case TqvTpEvento::teAtorInteressadoNFe:
        return TSchemaNFe::schAtorInteressadoNFe;
    default:
        // schErro works as a marker in DefinirDadosMsg: an event carrying it has no details schema
        // to be checked against.
        return TSchemaNFe::schErro;
    }
}

// idLote is left alone, so a batch number set beforehand survives; it goes into the request and
// also serves as the file prefix.
void TNFeEnvEvento::Reset() {
    TNFeWebService::Reset();
    ServiceStatus = stEnvEvento;
    Layout = TLayoutNFe::layRecepcaoEvento;
    RequestFileTag = QStringLiteral("ped-eve");
    ResponseFileTag = QStringLiteral("eve");
    cStat = 0;
    xMotivo.clear();
    CNPJ.clear();
    tpAmb = NFeSettings.WebServices().Ambiente;
    // A new object keeps answers of an earlier batch from mixing with the next one.
    EventAnswer = std::make_unique<TRetEventoNFe>();
}

// Only the first event is consulted, so the events of a batch have to share environment, model and
// destination. The tpAmb stored here is later written into every event, which is why this must run
// before DefinirDadosMsg. With no events, the configured state and environment are used.
void TNFeEnvEvento::DefinirURL() {
    // Set again because an earlier call may have left one of the other two layouts here.
    Layout = TLayoutNFe::layRecepcaoEvento;
    const double version = VersaoDFToNumber(NFeSettings.Geral().VersaoDF);
    QString modelLiteral = NFe().ModelLiteral();
    QString statePart = NFeSettings.WebServices().UF();
    if (EventoNFe.Evento.Count() > 0) {
        const TInfEvento& first = EventoNFe.Evento.ItemAt(0).InfEvento;
        CNPJ = first.CNPJ;
        tpAmb = first.tpAmb;
        modelLiteral = ModelToPrefix(ModelFromKey(first.chNFe));
        IE = first.detEvento.IE;
        // The state comes from the note's access key, so an event can go to a state other than the
        // configured one.
        statePart = StatePart(CUFToUF(AccessKeyUFCode(first.chNFe)));
        const TqvTpEvento type = first.tpEvento;
        // This case has to be tested first, since teEPECNFe would otherwise fall into the branch
        // below. It changes the layout but keeps the state taken from the key.
        if (type == TqvTpEvento::teEPECNFe && NFeSettings.WebServices().UFCodigo() == 35 &&
            NFeSettings.Geral().ModeloDF() == TqvModeloDF::moNFCe) {
            Layout = TLayoutNFe::layEventoEPEC;
        } else if (type != TqvTpEvento::teCCe && type != TqvTpEvento::teCancelamento &&
                   type != TqvTpEvento::tePedProrrog1 && type != TqvTpEvento::tePedProrrog2 &&
                   type != TqvTpEvento::teCanPedProrrog1 && type != TqvTpEvento::teCanPedProrrog2 &&
                   type != TqvTpEvento::teCancelamentoPorSubstituicao) {
            // Types outside the list above leave the note's state and go to the AN address. For
            // example, teManifDestCiencia gets this layout and "AN", while teCCe for the same note
            // keeps layRecepcaoEvento and the state from its key.
            Layout = TLayoutNFe::layRecepcaoEventoAN;
            statePart = QStringLiteral("AN");
        }
    }
    URL.clear();
    LookupService(modelLiteral, statePart, tpAmb, version);
}

void TNFeEnvEvento::DefinirServicoEAction() {
    if (NFeSettings.Geral().VersaoDF == TqvVersaoDF::ve400) {
        DefaultServiceAndAction(QStringLiteral("NFeRecepcaoEvento4"),
                                QStringLiteral("nfeRecepcaoEvento"));
    } else {
        Servico = ServicePrefix() + QStringLiteral("RecepcaoEvento");
        SoapAction = Servico;
    }
}

// Builds, signs and validates the whole batch, and throws EQvNFeException when a check fails. The
// order matters: the text is written once, signed piece by piece, and only the joined result is
// checked as a batch.
void TNFeEnvEvento::DefinirDadosMsg() {
    // A separate request keeps the writing away from the caller's events; only the Ids are copied
    // back at the end.
    TEventoNFe request;
    request.idLote = idLote;
    QList<TSchemaNFe> kinds;
    bool interestedParty = false;
    for (int i = 0; i < EventoNFe.Evento.Count(); ++i) {
        const TInfEvento& from = EventoNFe.Evento.ItemAt(i).InfEvento;
        TInfEvento& to = request.Evento.AppendItem().InfEvento;
        // The batch's environment replaces whatever the single event states.
        to.tpAmb = tpAmb;
        to.CNPJ = from.CNPJ;
        to.cOrgao = from.OrgaoCode();
        to.chNFe = from.chNFe;
        to.dhEvento = from.dhEvento;
        to.tpEvento = from.tpEvento;
        to.nSeqEvento = from.nSeqEvento;
        to.VersaoEvento = from.VersaoEvento;
        CopyDetails(from.tpEvento, from.detEvento, to.detEvento);
        // One entry is added for each event, schErro included, so that kinds and the pieces cut
        // out below keep the same index.
        kinds << EventSchema(from.tpEvento);
        interestedParty = interestedParty || kinds.last() == TSchemaNFe::schAtorInteressadoNFe;
    }
    request.Versao = VersaoDados;
    ApplyWriterOptions(request.Gerador.Opcoes);
    // One event of this type switches accent removal off for the whole batch, because all events
    // are written together. It comes after ApplyWriterOptions so that this value is the one in
    // force when the text is written.
    if (interestedParty)
        request.Gerador.Opcoes.RetirarAcentos = false;
    request.WriteXml();
    const QString written = request.Gerador.ArquivoFormatoXML;

    // Each event is signed on its own; the text stays Unicode until sent.
    const qsizetype firstEvent = written.indexOf(kEventStart);
    // The head is the text before the first event, that is, the opening of the envelope. If no
    // event was written, the whole text becomes the head.
    const QString head = firstEvent < 0 ? written : written.left(firstEvent);
    QString joined;
    for (const QString& piece : EventPieces(written)) {
        // The signed piece is left in DadosMsg, which serves as a work area until the loop ends.
        // That is why it is read straight after the call, before the next piece overwrites it.
        SignDadosMsg(piece, QStringLiteral("evento"), QStringLiteral("infEvento"),
                     QStringLiteral("Falha ao assinar o Envio de Evento "));
        // An XML declaration may stand only at the very start of a document, so none may remain
        // between the joined events.
        joined += WithoutDeclaration(DadosMsg);
    }
    // The closing tag is added by hand, because cutting out the pieces dropped everything after
    // the last event.
    DadosMsg = WithoutDeclaration(head) + joined + QStringLiteral("</envEvento>");

    // Emptied first, because the test below uses an empty Msg to tell whether the validator gave a
    // reason of its own.
    Msg.clear();
    const double version = NFe().TextToVersion(VersaoDados);
    const bool valid =
        NFe().SSL().ValidateSchema(DadosMsg, NFe().SchemaFileForLayout(Layout, version), Msg);
    // One recognised type is enough to pass this test. An empty batch counts as unknown, since
    // any_of over no elements is false.
    const bool known = std::any_of(kinds.cbegin(), kinds.cend(),
                                   [](TSchemaNFe k) { return k != TSchemaNFe::schErro; });
    if (!valid || !known) {
        if (!known && Msg.isEmpty())
            Msg = QStringLiteral("Schema do Evento não foi definido");
        throw EQvNFeException(QStringLiteral("Falha na validação da Mensagem do Evento: ") + Msg);
    }

    // Every event's details against the schema of its own type.
    const QStringList pieces = EventPieces(written);
    // The details are taken from the unsigned text, which holds the same events in the same order.
    // Both bounds are checked, so a piece without a matching kind is never looked up.
    for (int i = 0; i < pieces.size() && i < kinds.size(); ++i) {
        if (kinds.at(i) == TSchemaNFe::schErro)
            continue;
        // Cut out on its own, the group loses the namespace declared further out. The opening tag
        // is therefore rebuilt with the namespace and version, so that the details can be
        // validated as a document of their own.
        const QString details = QStringLiteral("<detEvento versao=\"") + VersaoDados +
                                QStringLiteral("\" xmlns=\"") + NFe().DocumentNamespace() +
                                QStringLiteral("\">") +
                                GroupContent(pieces.at(i), QStringLiteral("detEvento")) +
                                QStringLiteral("</detEvento>");
        if (!NFe().SSL().ValidateSchema(details, NFe().EventSchemaFile(kinds.at(i), version), Msg))
            throw EQvNFeException(QStringLiteral("Falha na validação dos dados do Evento: ") + Msg);
    }
    // TratarResposta names the saved file after this Id, so it has to reach the caller's events
    // before the answer is read.
    for (int i = 0; i < EventoNFe.Evento.Count() && i < request.Evento.Count(); ++i)
        EventoNFe.Evento.ItemAt(i).InfEvento.Id = request.Evento.ItemAt(i).InfEvento.Id;
}

void TNFeEnvEvento::PrepareIntegrator() {
    TNFeWebService::PrepareIntegrator();
    if (!HasIntegrator())
        return;
    TQvIntegrador& integrador = *NFe().Integrador();
    // The note's details are passed only when the first event is a cancellation and a note is
    // loaded; they are read from the first loaded note. The version is written with two decimals,
    // so 4 becomes "4.00".
    if (EventoNFe.Evento.Count() > 0 &&
        EventoNFe.Evento.ItemAt(0).InfEvento.tpEvento == TqvTpEvento::teCancelamento &&
        NFe().NotasFiscais.Count() > 0) {
        const NotaFiscal& first = NFe().NotasFiscais.NoteAt(0);
        integrador.SetParameter(QStringLiteral("versaoDados"),
                                QString::number(first.Document.infNFe.GetVersao(), 'f', 2));
        integrador.SetParameter(QStringLiteral("NumeroNFCe"), first.KeyDigits());
        integrador.SetParameter(
            QStringLiteral("DataHoraNFCeGerado"),
            first.Document.ide.dhEmi.toString(QStringLiteral("yyyyMMddHHmmss")));
        integrador.SetParameter(
            QStringLiteral("ValorNFCe"),
            qv::RoundDecimalText(first.Document.total.ICMSTot.vNF.ToDecimalText(), 2));
    }
    SetIntegratorMethod(QStringLiteral("RecepcaoEvento"));
}

// Gives each event its own answer and builds the processed document for the registered ones. It
// needs DadosMsg exactly as DefinirDadosMsg left it, because the signed parts are cut from it by
// position.
bool TNFeEnvEvento::TratarResposta() {
    EventoNFe.idLote = idLote;
    ReadAnswer({QStringLiteral("nfeRecepcaoEventoResult"),
                QStringLiteral("nfeRecepcaoEventoNFResult"), QStringLiteral("nfeResultMsg")});
    EventAnswer->Leitor.Arquivo = AnswerXml;
    ReadWhole(*EventAnswer);
    cStat = EventAnswer->cStat;
    xMotivo = EventAnswer->xMotivo;
    tpAmb = EventAnswer->tpAmb;
    Msg = xMotivo;
    // Without a processed batch there are no single answers to hand out, so the events are left as
    // they were.
    if (cStat != 128)
        return false;

    const QString version = NFe().ServiceVersionText(Layout);
    const TRetInfEventoCollection& answers = EventAnswer->retEvento;
    // Marks answers already given away, so two events that look alike cannot both receive the same
    // one.
    QList<bool> taken(answers.Count(), false);
    TLeitor request;
    request.Arquivo = DadosMsg;
    TLeitor answer;
    answer.Arquivo = AnswerXml;
    for (int i = 0; i < EventoNFe.Evento.Count(); ++i) {
        TInfEventoCollectionItem& event = EventoNFe.Evento.ItemAt(i);
        const TInfEvento& info = event.InfEvento;
        // Events of one note pair by type and sequence too, where the answer
        // states them.
        int j = -1;
        for (int k = 0; k < answers.Count() && j < 0; ++k) {
            const TRetInfEvento& item = answers.ItemAt(k).RetInfEvento;
            if (taken.at(k) || item.chNFe != info.chNFe)
                continue;
            // teNaoMapeado means the answer gives no usable type, and it then fits an event of any
            // type.
            if (item.tpEvento != TqvTpEvento::teNaoMapeado && item.tpEvento != info.tpEvento)
                continue;
            // A sequence of 0 in the answer matches any event. An event's own 0 counts as 1: with
            // nSeqEvento 0 it accepts an answer numbered 1 but not one numbered 2.
            if (item.nSeqEvento != 0 && item.nSeqEvento != qMax(1, info.nSeqEvento))
                continue;
            j = k;
        }
        // An event that got no answer keeps its earlier RetInfEvento, and the batch still counts
        // as processed.
        if (j < 0)
            continue;
        taken[j] = true;
        TRetInfEvento& item = EventAnswer->retEvento.ItemAt(j).RetInfEvento;
        TRetInfEvento& ret = event.RetInfEvento;
        ret.tpAmb = item.tpAmb;
        ret.nProt = item.nProt;
        ret.dhRegEvento = item.dhRegEvento;
        ret.cStat = item.cStat;
        ret.xMotivo = item.xMotivo;
        // The status and reason have been copied by now, so a refused event still explains itself.
        // Its Xml is emptied so that no processed document from an earlier attempt remains.
        if (!Registered(item.cStat)) {
            item.Xml.clear();
            ret.Xml.clear();
            continue;
        }
        // The event's parts come from the signed text instead of being written anew, since the
        // signature covers that content. ExtractGroup counts from 1, hence the + 1, and the two
        // indexes can differ: if event 0 is answered second, i is 0 and j is 1, so group 1 of the
        // request is joined with group 2 of the answer.
        const QString processed =
            QStringLiteral("<procEventoNFe versao=\"") + version + QStringLiteral("\" xmlns=\"") +
            NFe().DocumentNamespace() + QStringLiteral("\"><evento versao=\"") + version +
            QStringLiteral("\">") +
            request.ExtractGroup(1, QStringLiteral("infEvento"), {}, i + 1) +
            QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">") +
            request.ExtractGroup(1, QStringLiteral("SignedInfo"), {}, i + 1) +
            request.ExtractGroup(1, QStringLiteral("SignatureValue"), {}, i + 1) +
            request.ExtractGroup(1, QStringLiteral("KeyInfo"), {}, i + 1) +
            QStringLiteral("</Signature></evento><retEvento versao=\"") + version +
            QStringLiteral("\">") + answer.ExtractGroup(1, QStringLiteral("infEvento"), {}, j + 1) +
            QStringLiteral("</retEvento></procEventoNFe>");
        if (NFeSettings.Arquivos().Salvar) {
            // The file name is made of the digits of the Id that DefinirDadosMsg copied back.
            const QString id = OnlyDigits(info.Id);
            const QString folder = qv::WithTrailingSlash(
                NFeSettings.Arquivos().EventFolder(EventoNFe.Evento.ItemAt(0).InfEvento.tpEvento,
                                                   info.CNPJ, info.detEvento.IE, info.dhEvento));
            const QString name = folder + id + QStringLiteral("-procEventoNFe.xml");
            NFe().SaveXmlFile(name, processed);
            item.NomeArquivo = name;
            ret.NomeArquivo = name;
        }
        item.Xml = processed;
        ret.Xml = processed;
    }
    // True says the batch was processed, not that every event was registered; that is told by the
    // cStat of each event's RetInfEvento.
    return true;
}

QString TNFeEnvEvento::ResultText() {
    QString text =
        QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 "
                       "\r\nStatus Código: %4 \r\nStatus Descrição: %5 \r\n")
            .arg(EventAnswer->versao, TpAmbToText(EventAnswer->tpAmb), EventAnswer->verAplic,
                 QString::number(EventAnswer->cStat), EventAnswer->xMotivo);
    // Only the first answer's time is shown, and the count is tested because a refused batch may
    // contain no answers.
    if (EventAnswer->retEvento.Count() > 0)
        text += QStringLiteral("Recebimento: ") +
                DateTimeText(EventAnswer->retEvento.ItemAt(0).RetInfEvento.dhRegEvento) +
                QStringLiteral(" \r\n");
    return text;
}

} // namespace qv::nfe
