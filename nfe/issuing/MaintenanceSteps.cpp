/*
 * Carries out the maintenance commands of the issuing windows by driving one shared TQvNFe
 * component. A command takes its input from input boxes or the window's callbacks, hands it to the
 * component, and reads the answer back from the component's service objects. The note and event
 * collections are shared between commands, so they are cleared before a saved note is loaded or an
 * event is added. Answers reach the screen through the virtual show functions. A cancellation or a
 * voiding touches the register only after the authority's status has been checked. The connection
 * may be null; the steps that need it are then left out.
 */
#include "nfe/issuing/MaintenanceSteps.h"

#include "data/CodeSets.h"
#include "data/NumbersToVoid.h"
#include "nfe/issuing/IssuingConstants.h"
#include "nfe/issuing/NoteDelivery.h"
#include "nfe/issuing/NoteRecords.h"
#include "nfe/model/AccessKey.h"
#include "nfe/model/DocumentChecks.h"
#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/model/TimeZone.h"
#include "nfe/services/component/DanfePrinter.h"
#include "nfe/services/component/NotaFiscal.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/webservices/TWebServices.h"
#include "platform/core/Dialogs.h"
#include "platform/db/Connection.h"
#include "platform/files/DataFolder.h"
#include "platform/files/IniFile.h"
#include "platform/locale/Clock.h"
#include "routines/FieldTexts.h"

#include <QDirIterator>
#include <QFileInfo>

namespace qv::nfe {

namespace {

const QString kCancelCaption = QStringLiteral("WebServices Eventos: Cancelamento");
const QString kLetterCaption = QStringLiteral("WebServices Eventos: Carta de Correção");
const QString kVoidCaption = QStringLiteral("WebServices Inutilização ");

// An input box; nothing when the operator cancels it.
std::optional<QString> ask(const QString& caption, const QString& prompt,
                           const QString& proposal = QString()) {
    return dialogs::inputBox(caption, prompt, proposal);
}

// An invalid moment gives an empty text, so its label stays in the answer's data with nothing
// after it. Hours run from 00 to 23: seven past two in the afternoon of 5 March 2024 reads
// "05/03/2024 14:07:00".
QString dateTimeText(const QDateTime& moment) {
    return moment.isValid() ? moment.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

QString number(int value) {
    return QString::number(value);
}

} // namespace

// Keeps a reference to the component and the bare connection pointer, owning neither, so both must
// outlive this object. A null connection is allowed.
MaintenanceSteps::MaintenanceSteps(TQvNFe& nfe, Connection* connection, bool nfeWindow)
    : nfe_(nfe), connection_(connection), nfeWindow_(nfeWindow) {}

MaintenanceSteps::~MaintenanceSteps() = default;

// Makes no Execute call of its own: it shows what ResultService holds at that moment, so the
// caller decides when those values are worth showing.
void MaintenanceSteps::showBatchAnswer(const QString& title) {
    TNFeRetRecepcao& result = nfe_.WebServices().ResultService;
    showService(result.AnswerXml, result.RawResponse);
    addDados(
        {QString(), title, QStringLiteral("tpAmb: ") + TpAmbToText(result.tpAmb),
         QStringLiteral("verAplic: ") + result.verAplic,
         QStringLiteral("cStat: ") + number(result.cStat),
         QStringLiteral("cUF: ") + number(result.cUF), QStringLiteral("xMotivo: ") + result.xMotivo,
         QStringLiteral("cMsg: ") + number(result.cMsg), QStringLiteral("xMsg: ") + result.xMsg,
         QStringLiteral("Recibo: ") + result.ReceiptNumber(),
         QStringLiteral("Protocolo: ") + result.nProt});
}

void MaintenanceSteps::btnStatusServClick() {
    // Execute has to come before the rest, because the texts and fields shown below are read from
    // this same service object.
    TNFeStatusServico& status = nfe_.WebServices().StatusService;
    status.Execute();
    showService(status.AnswerXml, status.RawResponse);
    showXmlTab();
    addDados({QString(), QStringLiteral("Status Serviço"),
              QStringLiteral("tpAmb: ") + TpAmbToText(status.tpAmb),
              QStringLiteral("verAplic: ") + status.verAplic,
              QStringLiteral("cStat: ") + number(status.cStat),
              QStringLiteral("xMotivo: ") + status.xMotivo,
              QStringLiteral("cUF: ") + number(status.cUF),
              QStringLiteral("dhRecbto: ") + dateTimeText(status.dhRecbto),
              QStringLiteral("tMed: ") + number(status.tMed),
              QStringLiteral("dhRetorno: ") + dateTimeText(status.dhRetorno),
              QStringLiteral("xObs: ") + status.xObs});
}

// Walks the folders in order of preference and keeps the best matching file. With both arguments
// empty nothing matches: a name ending in "-nfe.xml" has at least eight characters, so its part
// from position 6 on is not empty.
QString MaintenanceSteps::savedNoteFile(const QString& key, const QString& keyPart) const {
    // The component saves a note as its key followed by "-nfe.xml" in its
    // document folders: under PathNFe when set, else under the saved files'
    // folder ("Docs/" of the data folder).
    QStringList roots;
    const TArquivosConfNFe& files = nfe_.Configuracoes().Arquivos();
    if (!files.PathNFe.isEmpty())
        roots << files.PathNFe;
    roots << WithTrailingSlash(DataFolder()) + QStringLiteral("Docs");
    // A file with the authority's protocol first, then the newest.
    QString found;
    // Stays invalid until the first match; the found.isEmpty() test below accepts that one without
    // comparing dates.
    QDateTime newest;
    bool foundAuthorised = false;
    for (const QString& root : roots) {
        QDirIterator it(root, {QStringLiteral("*-nfe.xml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QFileInfo(path).fileName();
            // An access key has 44 digits, so this cuts off the "-nfe.xml" ending. Without a full
            // key, the 28 digits from position 6 are compared instead, which leaves the month and
            // the numeric code out of the match.
            const QString fileKey = name.left(44);
            const bool matches = key.isEmpty() ? fileKey.mid(6, 28) == keyPart : fileKey == key;
            if (!matches)
                continue;
            const QDateTime modified = QFileInfo(path).lastModified();
            // The whole file is read to look for the protocol, which is why this comes after the
            // name test: files of other notes are not opened.
            const bool authorised =
                IniFile::ReadTextFile(path).contains(QStringLiteral("<protNFe"));
            // True counts as greater than false, so a file with the protocol beats one without it
            // whatever their dates. An authorised file of Monday stays chosen over an unauthorised
            // one of Tuesday; between two authorised files the later one wins.
            if (found.isEmpty() || authorised > foundAuthorised ||
                (authorised == foundAuthorised && modified > newest)) {
                found = path;
                newest = modified;
                foundAuthorised = authorised;
            }
        }
        // A match in an earlier folder ends the search. A file under PathNFe is therefore taken
        // even if the "Docs" folder holds a newer one.
        if (!found.isEmpty())
            break;
    }
    return found;
}

// Tries the note's own row first. Only when that gives no result does it rebuild the note from the
// window, find the key it was sent with, ask the authority and bring the register into line with
// the answer.
void MaintenanceSteps::btatualizarnfeClick() {
    // A note issued here has its row: the authority is asked about the key
    // it was sent with, and what it says is recorded.
    if (connection_ && Fields) {
        // An empty optional means this path did not settle the matter, and the steps after this
        // block take over. Any result ends the command here, so the note is not asked about twice.
        if (const std::optional<IssueResult> result =
                NoteDelivery::refresh(*connection_, nfe_, Fields())) {
            TNFeConsulta& query = nfe_.WebServices().QueryService;
            showService(query.AnswerXml, query.RawResponse);
            addDados(result->dados);
            if (!result->message.isEmpty())
                dialogs::inform(result->message);
            if (!result->printFailure.isEmpty())
                dialogs::error(result->printFailure);
            return;
        }
    }
    // The callback empties the collection and fills it from the window's fields. It must run
    // before the key is read below, since the search for the sent note starts from the rebuilt
    // one.
    if (RebuildNote)
        RebuildNote();
    nfe_.NotasFiscais.GenerateAllXml();
    // The authority knows the note by the key it was sent with: the rebuilt
    // note draws a new numeric code, so its key is not that one. The key
    // sent is the register's (NF-e window), else the note saved when it was
    // sent, found by issuer, model, series and number: the register keeps
    // that part of the key of every note the shop issued, entry or exit.
    QString sentKey;
    QString keyPart;
    if (nfe_.NotasFiscais.Count() > 0) {
        // Skips the state code (2 digits) and the year and month (4), then takes CNPJ (14), model
        // (2), series (3) and number (9), which make 28. The digits after them include the numeric
        // code, which differs in the rebuilt note.
        keyPart = nfe_.NotasFiscais.NoteAt(0).KeyDigits().mid(6, 28);
        // In the NFC-e window, without a connection or without a matching row, sentKey stays empty
        // and the saved files are searched by keyPart alone.
        if (nfeWindow_ && connection_)
            sentKey = connection_
                          ->scalar(QStringLiteral("select chaveNfe from nf where chave_numero = ? "
                                                  "limit 1"),
                                   {keyPart})
                          .toString();
    }
    const QString file = savedNoteFile(sentKey, keyPart);
    // Three cases in order of trust: the saved file of the sent note, the sent key alone, and last
    // the rebuilt note itself. The collection is cleared before loading so that the rebuilt note,
    // with its different key, is not asked about along with the saved one.
    if (!file.isEmpty()) {
        nfe_.NotasFiscais.Clear();
        nfe_.NotasFiscais.LoadNotesFromFile(file);
        nfe_.QueryNoteStatus(QString(), false);
    } else if (!sentKey.isEmpty()) {
        nfe_.QueryNoteStatus(sentKey, false);
    } else {
        // Neither a file nor a registered key was found, so the rebuilt note is signed and the
        // question is asked with it.
        nfe_.NotasFiscais.SignAllNotes();
        nfe_.QueryNoteStatus(QString(), false);
    }
    // A note of no row here (an earlier version's) is set in the register
    // and its sale to what the authority says of it.
    const TNFeConsulta& query = nfe_.WebServices().QueryService;
    if (connection_ && !query.Chave().isEmpty()) {
        // The status is handed over as two separate flags, cancelled and authorised; with both
        // false the authority reported neither. An empty text back means no row was changed.
        const QString told = NoteRecords::followAuthority(
            *connection_, query.Chave(), TQvNFe::IsCancelledStatus(query.cStat),
            NoteDelivery::outcomeOf(query.cStat) == NoteOutcome::Authorised, query.protNFe.nProt);
        // Nothing changed here: what the authority holds, in words.
        dialogs::inform(!told.isEmpty()
                            ? told
                            : NoteDelivery::unchanged(NoteRecord::ofKey(query.Chave()), query.cStat,
                                                      query.xMotivo, query.protNFe.nProt));
    }
    // Any status but 100 stops here. The register step above has already run by then, but no batch
    // data is shown and no PDF is made.
    if (query.cStat != 100)
        return;
    showBatchAnswer(QStringLiteral("Envio NFe"));
    nfe_.NotasFiscais.PrintAllNotesToPdf();
}

// Asks for key, batch, author, protocol and reason in turn. Cancelling any of the five boxes
// leaves the component and the register as they were, because nothing is set or sent before the
// last answer.
void MaintenanceSteps::btnCancelarChaveClick() {
    const std::optional<QString> typedKey = ask(kCancelCaption, QStringLiteral("Chave da NF-e"));
    if (!typedKey)
        return;
    const QString key = OnlyDigits(*typedKey);
    const std::optional<QString> batch =
        ask(kCancelCaption, QStringLiteral("Identificador de controle do Lote de envio do Evento"),
            QStringLiteral("1"));
    if (!batch)
        return;
    // Proposes the issuer's CNPJ, the 14 digits of the key from position 6. A key too short to
    // reach that position gives an empty proposal.
    const std::optional<QString> author =
        ask(kCancelCaption, QStringLiteral("CNPJ ou o CPF do autor do Evento"), key.mid(6, 14));
    if (!author)
        return;
    // Only the NF-e window looks the protocol up in `nf`. Elsewhere, or when the key has no row,
    // the box opens empty and the clerk types it.
    QString proposedProtocol;
    if (nfeWindow_ && connection_)
        proposedProtocol =
            connection_
                ->scalar(QStringLiteral("select protocoloNfe from nf where chaveNfe = ? limit 1"),
                         {key})
                .toString();
    const std::optional<QString> protocol =
        ask(kCancelCaption, QStringLiteral("Protocolo de Autorização"), proposedProtocol);
    if (!protocol)
        return;
    const std::optional<QString> reason =
        ask(kCancelCaption, QStringLiteral("Justificativa do Cancelamento"),
            QStringLiteral("Justificativa do Cancelamento"));
    if (!reason)
        return;
    // Converted before the event list is touched, so a batch that is not a whole number throws
    // while the component is still unchanged.
    const int batchNumber = fields::wholeOrThrow(*batch);

    // The correction letter fills this same list. Without the clearing an earlier event would be
    // sent again, and ItemAt(0) below would read its answer instead of this one's.
    nfe_.EventoNFe.Evento.Clear();
    TInfEvento& event = nfe_.EventoNFe.Evento.AppendItem().InfEvento;
    event.chNFe = key;
    event.CNPJ = *author;
    // The true instant on the shop's clock, whatever this machine's zone
    // and the settings' mode: the authority refuses an event ahead of its
    // own clock.
    event.dhEvento = ShopNowOfKey(key);
    event.tpEvento = TqvTpEvento::teCancelamento;
    event.detEvento.nProt = *protocol;
    event.detEvento.xJust = *reason;
    nfe_.SendEvents(batchNumber);

    TNFeEnvEvento& service = nfe_.WebServices().EventService;
    showService(service.AnswerXml, service.RawResponse);
    // The batch may be processed while the event itself was refused: only
    // the event's own status says the note is cancelled.
    const TRetInfEvento& answer = nfe_.EventoNFe.Evento.ItemAt(0).RetInfEvento;
    // A refused event leaves by this branch, before NoteRecords is called, so the note's row keeps
    // its state.
    if (!TNFeEnvEvento::Registered(answer.cStat)) {
        // Code and motive fall back to the batch's separately. An event with cStat 0 and no motive
        // was not answered on its own, so the clerk reads the batch's code and motive; an event
        // with a code but no motive shows its own code with the batch's motive.
        const int code = answer.cStat ? answer.cStat : service.cStat;
        const QString motive = answer.xMotivo.isEmpty() ? service.xMotivo : answer.xMotivo;
        dialogs::warn(number(code) + QStringLiteral(" - ") + motive);
        return;
    }
    if (connection_) {
        // The document may then have another note. The protocol finds the
        // sale of an NFC-e an earlier version issued.
        NoteRecords::cancelled(*connection_, key, *protocol);
    }
    // The answer above is the authority's raw text: the clerk is told in
    // words that the note is cancelled, when and under which protocol.
    dialogs::inform(cancelledText(key, answer));
}

// Builds the sentence from optional parts: the moment is left out when the answer has no valid
// one, and the protocol when it is empty.
QString MaintenanceSteps::cancelledText(const QString& key, const TRetInfEvento& answer) {
    QString note = QStringLiteral("A nota de chave %1").arg(key);
    // Model, series and number are cut out of the key by position, so only a key of full length is
    // taken apart; any other is quoted as it is. The number is the 9 digits from position 25, and
    // toInt drops the leading zeros: "000001234" becomes 1234.
    if (key.size() == 44)
        note = QStringLiteral("A %1 %2 (série %3, chave %4)")
                   .arg(AccessKeyModel(key) == QLatin1String("65") ? QStringLiteral("NFC-e")
                                                                   : QStringLiteral("NF-e"))
                   .arg(key.mid(25, 9).toInt())
                   .arg(AccessKeySeries(key))
                   .arg(key);
    QString registered = QStringLiteral("a SEFAZ registrou o evento de cancelamento");
    // The state code at the head of the key chooses the zone, so the clerk reads the hour of the
    // shop and not that of the answer's own offset.
    if (answer.dhRegEvento.isValid())
        registered +=
            QStringLiteral(" em ") +
            dateTimeText(InShopZone(UFCodeToUF(AccessKeyUFCode(key)), answer.dhRegEvento));
    if (!answer.nProt.isEmpty())
        registered += QStringLiteral(", protocolo ") + answer.nProt;
    // The four texts go into one arg call, which replaces the markers in a single pass. With
    // chained calls a "%" and digit inside the authority's motive could be taken for a marker.
    return QStringLiteral("%1 está cancelada: %2 (%3 - %4).")
        .arg(note, registered, number(answer.cStat), answer.xMotivo);
}

// Takes the same path as the cancellation up to the sending, with a sequence number and the
// corrected text in place of protocol and reason. The outcome is left for the clerk to read in the
// answer shown.
void MaintenanceSteps::Button1Click() {
    const std::optional<QString> typedKey = ask(kLetterCaption, QStringLiteral("Chave da NF-e"));
    if (!typedKey)
        return;
    const QString key = OnlyDigits(*typedKey);
    const std::optional<QString> batch =
        ask(kLetterCaption, QStringLiteral("Identificador de controle do Lote de envio do Evento"),
            QStringLiteral("1"));
    if (!batch)
        return;
    const std::optional<QString> author =
        ask(kLetterCaption, QStringLiteral("CNPJ ou o CPF do autor do Evento"), key.mid(6, 14));
    if (!author)
        return;
    // The box proposes 1 each time, without looking for earlier letters. A second letter for the
    // same note needs 2 typed here, as the sequence counts events of one type on one note.
    const std::optional<QString> sequence =
        ask(kLetterCaption, QStringLiteral("Sequencial do evento para o mesmo tipo de evento"),
            QStringLiteral("1"));
    if (!sequence)
        return;
    const std::optional<QString> correction =
        ask(kLetterCaption, QStringLiteral("Correção a ser considerada"),
            QStringLiteral("Correção a ser considerada, texto livre. A correção mais recente "
                           "substitui as anteriores."));
    if (!correction)
        return;
    // Both numbers are converted before the list is cleared, so a mistyped one throws with nothing
    // changed or sent.
    const int batchNumber = fields::wholeOrThrow(*batch);
    const int sequenceNumber = fields::wholeOrThrow(*sequence);

    // Drops what a cancellation or an earlier letter left in the shared list, so that this batch
    // carries one event.
    nfe_.EventoNFe.Evento.Clear();
    TInfEvento& event = nfe_.EventoNFe.Evento.AppendItem().InfEvento;
    event.chNFe = key;
    event.CNPJ = *author;
    event.dhEvento = ShopNowOfKey(key);
    event.tpEvento = TqvTpEvento::teCCe;
    event.nSeqEvento = sequenceNumber;
    event.detEvento.xCorrecao = *correction;
    nfe_.SendEvents(batchNumber);

    showAnswer(nfe_.WebServices().EventService.AnswerXml);
}

// Proposes a range, asks for the six values, sends them, shows the answer and, once the voiding is
// registered, frees the notes that held those numbers.
void MaintenanceSteps::btnInutilizarClick() {
    // The first run of numbers no note will take is proposed in the boxes;
    // the clerk may change any of them. The NF-e window, which every clerk
    // opens, proposes the NFC-e's once no NF-e's is left; the NFC-e window
    // its own.
    QList<NumberToVoid> numbers;
    if (connection_) {
        numbers = NumbersToVoid::of(*connection_, nfeWindow_ ? 55 : 65);
        if (numbers.isEmpty() && nfeWindow_)
            numbers = NumbersToVoid::of(*connection_, 65);
    }
    const VoidRange pending = NumbersToVoid::firstRange(numbers);
    // Six empty texts, so that the loop below can read a proposal for each box even when no number
    // is waiting to be voided.
    QStringList proposals(6);
    // The order must be that of the prompts, since the boxes pair them by index. The year has two
    // digits: when the range carries none, 2024 % 100 proposes 24.
    if (pending.first > 0)
        proposals = {number(pending.ano > 0 ? pending.ano : Clock::today().year() % 100),
                     number(pending.modelo),
                     number(pending.serie),
                     number(pending.first),
                     number(pending.last),
                     QStringLiteral("Numeração não utilizada: nota não autorizada pela SEFAZ")};
    QStringList typed;
    const char* prompts[] = {"Ano",          "Modelo",       "Serie", "Número Inicial",
                             "Número Final", "Justificativa"};
    // The position is the only link between a prompt, its proposal and the typed answer; the
    // conversions below rely on it too. A new box needs its place in all three and a higher limit
    // here.
    for (int i = 0; i < 6; ++i) {
        const std::optional<QString> text =
            ask(kVoidCaption, QString::fromUtf8(prompts[i]), proposals.at(i));
        if (!text)
            return;
        typed << *text;
    }
    // All five numbers are converted before the request is made, so a box that holds no whole
    // number throws before anything is sent. The sixth text, the reason, is passed on as typed.
    const int year = fields::wholeOrThrow(typed[0]);
    const int model = fields::wholeOrThrow(typed[1]);
    const int series = fields::wholeOrThrow(typed[2]);
    const int first = fields::wholeOrThrow(typed[3]);
    const int last = fields::wholeOrThrow(typed[4]);
    const QString cnpj = EmitterCnpj ? EmitterCnpj() : QString();
    const bool registered =
        nfe_.WebServices().VoidNumberRange(cnpj, typed[5], year, model, series, first, last);

    // Shown whether or not the range was registered, so that the clerk also sees the reason for a
    // refusal.
    TNFeInutilizacao& voiding = nfe_.WebServices().VoidingService;
    showService(voiding.AnswerXml, voiding.RawResponse);
    showXmlTab();
    addDados({QString(), QStringLiteral("Inutilização"),
              QStringLiteral("tpAmb: ") + TpAmbToText(voiding.tpAmb),
              QStringLiteral("verAplic: ") + voiding.verAplic,
              QStringLiteral("cStat: ") + number(voiding.cStat),
              QStringLiteral("xMotivo: ") + voiding.xMotivo,
              QStringLiteral("cUF: ") + number(voiding.cUF),
              QStringLiteral("Ano: ") + number(voiding.Ano),
              QStringLiteral("CNPJ: ") + voiding.CNPJ,
              QStringLiteral("Modelo: ") + number(voiding.Modelo),
              QStringLiteral("Serie: ") + number(voiding.Serie),
              QStringLiteral("NumeroInicial: ") + number(voiding.NumeroInicial),
              QStringLiteral("NumeroFinal: ") + number(voiding.NumeroFinal),
              QStringLiteral("dhRecbto: ") + dateTimeText(voiding.dhRecbto),
              QStringLiteral("Protocolo: ") + voiding.nProt});
    // Both the call's result and status 102 are required before any row changes, since freeing
    // numbers the authority did not void would let documents give up numbers still in play.
    if (!registered || voiding.cStat != 102 || !connection_)
        return;
    // The voided numbers are no note's any more: the notes that held them
    // without the authority having them let their documents take others.
    Voiding voided;
    // Model, series and range come from the service object and not from the boxes, so the rows
    // freed are those of the range it reports.
    voided.modelo = voiding.Modelo;
    voided.serie = voiding.Serie;
    voided.first = voiding.NumeroInicial;
    voided.last = voiding.NumeroFinal;
    voided.xmotivo = voiding.xMotivo;
    voided.protocolo = voiding.nProt;
    // Dated on the shop's clock, as every other change of a note's row.
    voided.at = ShopNow(UFCodeToUF(voiding.cUF));
    // Returns the notes that lost their number. None is a normal outcome, for example when no note
    // ever took the numbers, and then no message appears.
    const QList<NoteRecord> freed = NoteRecords::voided(*connection_, voided);
    if (freed.isEmpty())
        return;
    QString text = QStringLiteral("A SEFAZ inutilizou os números %1 a %2 da %3 série %4. Estas "
                                  "notas, que não foram autorizadas, perdem o número; um novo "
                                  "envio do seu documento usa outro:")
                       .arg(voided.first)
                       .arg(voided.last)
                       .arg(voided.modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"))
                       .arg(voided.serie);
    // One line for each freed note, naming its sale or document so that the clerk knows which ones
    // to send again.
    for (const NoteRecord& note : freed)
        text += QStringLiteral("\n- %1 %2 %3")
                    .arg(note.name(),
                         note.tipomov == codes::MoveSale ? QStringLiteral("da venda")
                                                         : QStringLiteral("do documento"),
                         note.documento);
    dialogs::inform(text);
}

// Loads the chosen file into the shared collection, works out which of its notes are cancelled,
// and picks the way of printing from that.
void MaintenanceSteps::btnImprimirClick() {
    if (!ChooseFile)
        return;
    const QString file = ChooseFile(
        FileRequest{QStringLiteral("Selecione a NFe"), QStringLiteral("*-nfe.XML"),
                    QStringLiteral("Arquivos NFe (*-nfe.XML)|*-nfe.XML|Arquivos XML (*.XML)|*.XML|"
                                   "Todos os Arquivos (*.*)|*.*"),
                    nfe_.Configuracoes().Arquivos().PathSalvar()});
    if (file.isEmpty())
        return;
    // Without the clearing, notes left by an earlier command would be printed along with those of
    // the file.
    nfe_.NotasFiscais.Clear();
    nfe_.NotasFiscais.LoadNotesFromFile(file);
    // A note cancelled by its event prints as cancelled, though its file
    // still holds the authorisation it was saved with.
    QList<bool> cancelled;
    for (int i = 0; i < nfe_.NotasFiscais.Count(); ++i)
        cancelled << cancelledNote(nfe_.NotasFiscais.NoteAt(i));
    DanfePrinter* printer = nfe_.DANFE();
    // The component prints the whole collection at once when no note needs the cancelled form, or
    // when there is no printer object to ask for it.
    if (!printer || !cancelled.contains(true)) {
        nfe_.NotasFiscais.PrintAllNotes();
        return;
    }
    // Each note is printed on its own because the form differs from note to note. With the flags
    // false, true, false, the second prints as cancelled and the others as usual. The flags share
    // the collection's index, so it must not change between the two loops.
    for (int i = 0; i < nfe_.NotasFiscais.Count(); ++i) {
        TNFe& note = nfe_.NotasFiscais.NoteAt(i).Document;
        if (cancelled[i])
            printer->ImprimirDANFEComoCancelada(&note);
        else
            printer->ImprimirDANFE(&note);
    }
}

bool MaintenanceSteps::cancelledNote(NotaFiscal& note) const {
    // The file's own status is enough, so this answer needs no connection.
    if (TQvNFe::IsCancelledStatus(note.Document.procNFe.cStat))
        return true;
    if (!connection_)
        return false;
    // A note with no row here, such as one from another database, counts as not cancelled.
    const std::optional<NoteRecord> row = NoteRecords::byKey(*connection_, note.KeyDigits());
    return row && row->situacao == NoteRecord::cancelada();
}

// The reference returned may point into `own`, so the caller must keep `own` alive as long as it
// uses the façade. With an empty file name `own` is left untouched and the component's façade is
// returned.
TDFeSSL& MaintenanceSteps::shownCertificate(const QString& file, const QString& password,
                                            std::unique_ptr<TDFeSSL>& own) const {
    if (file.isEmpty())
        return nfe_.SSL();
    own = std::make_unique<TDFeSSL>();
    own->SetSSLCryptLib(cryOpenSSL);
    own->SetArquivoPFX(file);
    own->SetSenha(password);
    return *own;
}

QString MaintenanceSteps::statusText(int status) {
    switch (status) {
    case stStatusServico:
        return QStringLiteral("Verificando Status do servico...");
    case stRecepcao:
        return QStringLiteral("Enviando dados da NFe...");
    case stRetRecepcao:
        return QStringLiteral("Recebendo dados da NFe...");
    case stConsulta:
        return QStringLiteral("Consultando NFe...");
    case stInutilizacao:
        return QStringLiteral("Enviando pedido de Inutilização...");
    case stRecibo:
        return QStringLiteral("Consultando Recibo de Lote...");
    case stCadastro:
        return QStringLiteral("Consultando Cadastro...");
    case stEmail:
        return QStringLiteral("Enviando Email...");
    case stEnvEvento:
        return QStringLiteral("Enviando Evento...");
    // A status without a case above also ends here, so a new one needs its own line before the
    // window can show it.
    default:
        return QString();
    }
}

CarrierFields MaintenanceSteps::cbfretecontaExit(const QString& freightChoice) {
    // Only the first character decides. An empty choice does not start with "0" either, so it gets
    // the default carrier too.
    if (freightChoice.startsWith(QLatin1Char('0')))
        return {};
    const DefaultCarrier& c = kDefaultCarrier;
    // Filled by position: the order must follow the members of CarrierFields, the quantity of one
    // volume being last.
    return {c.razao, c.endereco, c.cidade, c.uf, c.cnpj, c.ie, QStringLiteral("1")};
}

} // namespace qv::nfe
