#include "nfe/issuing/NoteDelivery.h"
#include "books/FiscalNotes.h"
#include "data/CodeSets.h"
#include "data/LiveNotes.h"
#include "data/SaleBuyer.h"
#include "data/ShopParameters.h"
#include "nfe/issuing/IssuingFields.h"
#include "nfe/issuing/NoteNumbers.h"
#include "nfe/issuing/NoteOperations.h"
#include "nfe/issuing/NoteParts.h"
#include "nfe/issuing/NoteRecords.h"
#include "nfe/model/AccessKey.h"
#include "nfe/model/DocumentChecks.h"
#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/NFeCodes.h"
#include "nfe/model/TNFeR.h"
#include "nfe/model/TimeZone.h"
#include "nfe/services/component/NotaFiscal.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/component/XmlFileText.h"
#include "nfe/services/webservices/TWebServices.h"
#include "platform/core/AppError.h"
#include "platform/core/Dialogs.h"
#include "platform/db/Connection.h"
#include "platform/db/RetriedTransaction.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace qv::nfe {
namespace {

const QString kNewLine = QStringLiteral("\n");

// The authority's refusal of a note whose number was voided.
constexpr int kNumberVoided = 206;

// The words added of a note the books alone cancelled; empty for another.
QString booksCancelled(const NoteRecord& note) {
    return note.booksCancelled ? QLatin1Char(' ') + LiveNote::booksCancelledText() : QString();
}

QString statusText(int cStat, const QString& xMotivo) {
    return QString::number(cStat) + QStringLiteral(" - ") + xMotivo;
}

// The note the fields are issuing, as a row still to be held.
NoteRecord recordOf(const IssuingFields& f) {
    NoteRecord r;
    r.modelo = NoteParts::integerOf(f.edModelo);
    r.serie = NoteParts::integerOf(f.edSerie);
    r.documento = f.lbvenda;
    r.tipomov = f.lbtipo;
    r.cliente = f.cliente;
    r.favorecido = f.favorecido;
    return r;
}

bool isSale(const QString& tipomov) {
    return tipomov == codes::MoveSale;
}

// "venda V7", "documento de estoque D1".
QString documentName(const QString& documento, const QString& tipomov) {
    return (isSale(tipomov) ? QStringLiteral("venda ") : QStringLiteral("documento de estoque ")) +
           documento;
}

// The document's name after a preposition, which agrees with it: "da venda
// V7", "do documento de estoque D1" (`feminine` "da", `masculine` "do").
QString documentName(const QString& documento, const QString& tipomov, const char* feminine,
                     const char* masculine) {
    return QLatin1String(isSale(tipomov) ? feminine : masculine) + QLatin1Char(' ') +
           documentName(documento, tipomov);
}

// The note as it was signed, read into `note`; nothing when the row keeps
// no XML.
void readSignedNote(const QString& xml, TNFe& note) {
    if (xml.isEmpty())
        return;
    TNFeR reader(note);
    reader.Leitor.Arquivo = NoteReaderText(xml);
    reader.ReadXml();
}

// A failed send told as the clerk reads it: what happened (the failure's
// first line, with the line after it when the first only announces a list),
// then what it means for the note, then the transport's details for whoever
// looks into it.
QString explained(const QString& failure, const QString& meaning) {
    const QStringList lines = failure.split(QRegularExpression(QStringLiteral("\r?\n")));
    qsizetype first = 1;
    if (lines.size() > 1 && lines.first().trimmed().endsWith(QLatin1Char(':')))
        first = 2;
    QString text = lines.mid(0, first).join(QLatin1Char(' ')) + kNewLine + meaning;
    const QString details = lines.mid(first).join(kNewLine).trimmed();
    if (!details.isEmpty())
        text += kNewLine + kNewLine + details;
    return text;
}

// The key a refusal for duplicity names ("[chNFe: ...]"); empty when none.
QString duplicateKey(const QString& xMotivo) {
    static const QRegularExpression key(QStringLiteral("chNFe\\s*:?\\s*(\\d{44})"));
    return key.match(xMotivo).captured(1);
}

class Delivery {
public:
    Delivery(Connection& connection, TQvNFe& component, const IssuingFields& fields)
        : c_(connection), nfe_(component), f_(fields) {}

    IssueResult issue(bool synchronous, const NoteDelivery::Build& build);
    std::optional<IssueResult> refresh();

private:
    IssueResult transmit(NoteRecord& rec, bool synchronous);
    // Asks the authority about the row's key, with its note loaded when the
    // row keeps its XML, so that an authorised note becomes its processed
    // document. Throws what the query throws.
    const TNFeConsulta& query(const NoteRecord& rec);
    // Writes what the query said of the row's note, in the state given.
    void keepAnswer(NoteRecord& rec, const TNFeConsulta& q, const QString& situacao);
    // What the query said, acted on; 217 resends when `resend` is given.
    // Throws what the query throws.
    IssueResult concludeQuery(NoteRecord& rec, const std::function<IssueResult()>& resend);
    IssueResult conclude(NoteRecord& rec, const TProcNFe& proc, int cStat, const QString& xMotivo);
    IssueResult record(NoteRecord& rec, const TProcNFe& proc);
    IssueResult deny(NoteRecord& rec, const TProcNFe& proc);
    // The note refused: its row says so in the state given.
    IssueResult refuse(NoteRecord& rec, int cStat, const QString& xMotivo,
                       const QString& situacao = NoteRecord::rejeitada());
    // The authority holds the note's number as voided: no note takes it, and
    // the document's next attempt takes another.
    IssueResult voidedNumber(NoteRecord& rec, int cStat, const QString& xMotivo);
    // A number typed past the next free one: the clerk is asked, with the
    // numbers left behind named; what to show when the answer is no.
    std::optional<IssueResult> pastNextFree(const NoteRecord& rec);
    IssueResult noAnswer(NoteRecord& rec, const QString& failure);
    // Nothing of the note left the program: its number stays with the
    // document, and the next attempt sends without asking first.
    IssueResult notSent(NoteRecord& rec, const QString& failure);
    // A refusal for duplicity that names a note this same document sent:
    // that note is asked about and, authorised, recorded. One that names a
    // note of the number this program never sent marks the number taken.
    std::optional<IssueResult> adopt(NoteRecord& rec, int cStat, const QString& xMotivo);
    IssueResult takenElsewhere(NoteRecord& rec, const QString& other, int cStat,
                               const QString& xMotivo);
    // "Atualizar" on a row of no document: what the authority says of it.
    IssueResult externalStatus(NoteRecord& rec);
    // The register's note of the note, booked as what it is (an entry or an
    // exit, with its operation code): from its own signed XML and the party
    // of its document, whatever window is open.
    FiscalNote issuedNote(const NoteRecord& rec, const TProcNFe& proc) const;
    int documentParty(const NoteRecord& rec, const TNFe& note, bool entry) const;
    QStringList dados(const NoteRecord& rec, const TProcNFe& proc) const;

    Connection& c_;
    TQvNFe& nfe_;
    const IssuingFields& f_;
    bool refreshing_ = false;
};

// A document's send, held by one session at a time for as long as it
// lasts: the server lets go of it when the session ends, so a terminal
// that died in the middle of a send leaves nothing behind.
class SendLock {
public:
    SendLock(Connection& connection, const QString& documento, const QString& tipomov,
             std::optional<int> favorecido)
        : c_(connection),
          name_(NoteDelivery::sendLockName(connection, documento, tipomov, favorecido)) {
        held_ = c_.scalar(QStringLiteral("SELECT GET_LOCK(?, 0)"), {name_}).toInt() == 1;
    }
    ~SendLock() {
        if (!held_ || !c_.isOpen())
            return;
        try {
            c_.run(QStringLiteral("SELECT RELEASE_LOCK(?)"), {name_});
        } catch (...) {
            // A lost session has let go of its locks already.
        }
    }
    SendLock(const SendLock&) = delete;
    SendLock& operator=(const SendLock&) = delete;
    bool held() const { return held_; }

private:
    Connection& c_;
    QString name_;
    bool held_ = false;
};

IssueResult Delivery::issue(bool synchronous, const NoteDelivery::Build& build) {
    NoteRecord rec = recordOf(f_);
    if (isSale(rec.tipomov)) {
        if (const QString cancelled = NoteDelivery::saleCancelled(c_, rec.documento);
            !cancelled.isEmpty()) {
            IssueResult result;
            result.message = cancelled;
            return result;
        }
    }
    // Asked before the send is held: no other terminal waits on the answer.
    if (std::optional<IssueResult> declined = pastNextFree(rec))
        return *declined;
    // Another terminal sending this document's note right now: this one
    // sends nothing and takes no number.
    const SendLock sending(c_, rec.documento, rec.tipomov, rec.favorecido);
    if (!sending.held()) {
        IssueResult result;
        const std::optional<LiveNote> live =
            LiveNote::of(c_, rec.documento, rec.tipomov, false, rec.favorecido);
        result.message =
            live ? QStringLiteral("A %1 %2 já está sendo enviada por outro terminal: nada foi "
                                  "enviado.")
                       .arg(live->name(), documentName(rec.documento, rec.tipomov, "da", "do"))
                 : QStringLiteral("Uma nota %1 já está sendo enviada por outro terminal: nada "
                                  "foi enviado.")
                       .arg(documentName(rec.documento, rec.tipomov, "da", "do"));
        return result;
    }
    const std::optional<NoteRecord> prior = NoteRecords::lastOf(
        c_, rec.documento, rec.modelo, std::nullopt, rec.tipomov, rec.favorecido);
    if (prior && prior->situacao == NoteRecord::semResposta()) {
        rec = *prior;
        rec.favorecido = f_.favorecido;
        try {
            return concludeQuery(rec, [&] { return transmit(rec, synchronous); });
        } catch (const std::exception& e) {
            IssueResult result;
            result.key = rec.chave;
            result.message = QString::fromUtf8(e.what()) + kNewLine +
                             QStringLiteral("A %1 foi enviada antes e ficou sem resposta; não foi "
                                            "possível consultá-la agora, e nada foi enviado de "
                                            "novo. Tente mais tarde.")
                                 .arg(rec.name());
            return result;
        }
    }
    if (prior && prior->situacao == NoteRecord::autorizada()) {
        IssueResult result;
        result.message = NoteDelivery::alreadyAuthorised(*prior);
        return result;
    }
    // A refused or unsent note's number stays with its document, in its own
    // series: a note of another series takes that series' typed or next
    // number.
    const int typed = NoteParts::integerOf(f_.edNota);
    const std::optional<NoteRecord> own =
        prior && prior->serie == rec.serie
            ? prior
            : NoteRecords::lastOf(c_, rec.documento, rec.modelo, rec.serie, rec.tipomov,
                                  rec.favorecido);
    const bool kept = own && own->keepsNumber();
    int number = kept ? own->numero : typed;
    for (int attempt = 0;; ++attempt) {
        build(QString::number(number));
        nfe_.NotasFiscais.SignAllNotes();
        nfe_.NotasFiscais.ValidateAllNotes();
        NotaFiscal& note = nfe_.NotasFiscais.NoteAt(0);
        rec.numero = number;
        rec.chave = note.KeyDigits();
        rec.xml = note.GetSignedXml();
        rec.declared = NoteParts::declared(note.Document);
        const NumberHold hold = NoteRecords::hold(c_, rec);
        if (!hold.refusal.isEmpty()) {
            IssueResult result;
            result.message = hold.refusal;
            return result;
        }
        if (hold.standing) {
            IssueResult result;
            result.message =
                NoteDelivery::standingNote(*hold.standing, rec.documento, rec.tipomov, rec.modelo);
            return result;
        }
        if (hold.held) {
            rec.id = hold.id;
            rec.situacao = NoteRecord::semResposta();
            break;
        }
        // Another terminal holds it: the next free number, built again.
        if (attempt >= 20)
            throw AppError(QStringLiteral("Não foi possível reservar um número para a nota."));
        number = hold.number;
    }
    IssueResult result = transmit(rec, synchronous);
    // The clerk accepted another number: say which one the note has and why.
    if (rec.numero != typed) {
        // A number given again after its note was cancelled or denied is
        // that note's for good: the clerk is told which one.
        const std::optional<NoteRecord> taker =
            NoteRecords::byNumber(c_, rec.modelo, rec.serie, typed);
        const bool spent = taker && (taker->situacao == NoteRecord::cancelada() ||
                                     taker->situacao == NoteRecord::denegada());
        const bool voided = taker && taker->situacao == NoteRecord::inutilizada();
        const QString notice =
            kept && rec.numero == own->numero
                ? QStringLiteral("O número %1 é o %3 desde a tentativa anterior, que não "
                                 "foi autorizada: a nota usou esse número, e não o %2 digitado.")
                      .arg(rec.numero)
                      .arg(typed)
                      .arg(documentName(rec.documento, rec.tipomov, "desta", "deste"))
            : spent ? QStringLiteral("O número %1 é da %2%3, %4: um número usado não volta a "
                                     "servir. Esta nota recebeu o número %5.")
                          .arg(typed)
                          .arg(taker->name(),
                               taker->documento.isEmpty()
                                   ? QString()
                                   : QLatin1Char(' ') +
                                         documentName(taker->documento, taker->tipomov, "da", "do"),
                               taker->situacao)
                          .arg(rec.numero)
            : voided ? QStringLiteral("O número %1 está inutilizado na SEFAZ: nenhuma nota o usa. "
                                      "Esta nota recebeu o número %2.")
                           .arg(typed)
                           .arg(rec.numero)
                     : QStringLiteral("O número %1 já foi tomado por outra nota (outro terminal ou "
                                      "outra venda): esta nota recebeu o número %2.")
                           .arg(typed)
                           .arg(rec.numero);
        result.message =
            result.message.isEmpty() ? notice : result.message + kNewLine + kNewLine + notice;
    }
    return result;
}

IssueResult Delivery::transmit(NoteRecord& rec, bool synchronous) {
    QString failure;
    try {
        // The collection holds the signed note; the send takes it as it is.
        nfe_.WebServices().RunBatch(QStringLiteral("1"), synchronous, false);
    } catch (const TDFeWebService::HandledFailure&) {
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    const TNFeRecepcao& batch = nfe_.WebServices().BatchService;
    // Only a batch provably never sent (no connection, the secure link
    // failed before the request, the address refused) is known not to have
    // reached the authority; anything else may have, and is asked about.
    const bool neverLeft = !failure.isEmpty() && batch.RequestNeverLeft && batch.cStat == 0;
    const TProcNFe& proc = nfe_.NotasFiscais.NoteAt(0).Document.procNFe;
    if (!batch.ReceiptNumber().isEmpty())
        rec.recibo = batch.ReceiptNumber();
    if (proc.cStat != 0)
        return conclude(rec, proc, proc.cStat, proc.xMotivo);
    // A batch refused whole says so in its own status; a batch received
    // (103), processed (104) or in processing (105) without the note's
    // protocol has told nothing of the note.
    if (batch.cStat != 0 && batch.cStat != 103 && batch.cStat != 104 && batch.cStat != 105)
        return conclude(rec, proc, batch.cStat, batch.xMotivo);
    if (neverLeft)
        return notSent(rec, failure);
    return noAnswer(rec, failure);
}

const TNFeConsulta& Delivery::query(const NoteRecord& rec) {
    nfe_.NotasFiscais.Clear();
    if (!rec.xml.isEmpty()) {
        nfe_.NotasFiscais.LoadNotesFromText(rec.xml);
        nfe_.QueryNoteStatus(QString(), false);
    } else {
        nfe_.QueryNoteStatus(rec.chave, false);
    }
    return nfe_.WebServices().QueryService;
}

void Delivery::keepAnswer(NoteRecord& rec, const TNFeConsulta& q, const QString& situacao) {
    rec.situacao = situacao;
    rec.cstat = q.cStat;
    rec.xmotivo = q.xMotivo;
    rec.protocolo = q.protNFe.nProt;
    NoteRecords::answer(c_, rec);
}

IssueResult Delivery::concludeQuery(NoteRecord& rec, const std::function<IssueResult()>& resend) {
    const TNFeConsulta& q = query(rec);
    if (TQvNFe::IsCancelledStatus(q.cStat)) {
        keepAnswer(rec, q, NoteRecord::cancelada());
        NoteRecords::cancelled(c_, rec.chave);
        IssueResult result;
        result.key = rec.chave;
        result.message = QStringLiteral("A %1 está cancelada na SEFAZ: %2")
                             .arg(rec.name(), statusText(q.cStat, q.xMotivo));
        return result;
    }
    if (TQvNFe::IsProcessedStatus(q.cStat))
        return conclude(rec, q.protNFe, q.protNFe.cStat ? q.protNFe.cStat : q.cStat,
                        q.protNFe.xMotivo.isEmpty() ? q.xMotivo : q.protNFe.xMotivo);
    // A note whose number was voided was never taken in, and never will be.
    if (q.cStat == 217 && rec.situacao == NoteRecord::inutilizada()) {
        IssueResult result;
        result.key = rec.chave;
        result.message = QStringLiteral("A %1 não consta na base da SEFAZ: o número %2 foi "
                                        "inutilizado, e nenhuma nota o usa.")
                             .arg(rec.name())
                             .arg(rec.numero);
        return result;
    }
    // Unknown to the authority: it never took the note in. The same signed
    // XML goes again, under the same key.
    if (q.cStat == 217 && !rec.xml.isEmpty() && resend)
        return resend();
    // Unknown and nothing kept to send again: the number is built anew.
    if (q.cStat == 217 && rec.xml.isEmpty())
        return refuse(rec, q.cStat, q.xMotivo);
    IssueResult result;
    result.key = rec.chave;
    if (q.cStat == 217 && rec.situacao == NoteRecord::naoEnviada())
        result.message = QStringLiteral("A %1 não foi enviada à SEFAZ: ela será enviada na "
                                        "próxima tentativa.")
                             .arg(rec.name());
    else if (q.cStat == 217)
        result.message = QStringLiteral("A %1 não consta na base da SEFAZ: ela será enviada de "
                                        "novo, com a mesma chave, na próxima tentativa.")
                             .arg(rec.name());
    else
        result.message = statusText(q.cStat, q.xMotivo);
    return result;
}

IssueResult Delivery::conclude(NoteRecord& rec, const TProcNFe& proc, int cStat,
                               const QString& xMotivo) {
    switch (NoteDelivery::outcomeOf(cStat)) {
    case NoteOutcome::Authorised:
        return record(rec, proc);
    case NoteOutcome::Denied:
        return deny(rec, proc);
    case NoteOutcome::Refused:
        break;
    }
    if (cStat == kNumberVoided)
        return voidedNumber(rec, cStat, xMotivo);
    if (std::optional<IssueResult> adopted = adopt(rec, cStat, xMotivo))
        return *adopted;
    return refuse(rec, cStat, xMotivo);
}

std::optional<IssueResult> Delivery::adopt(NoteRecord& rec, int cStat, const QString& xMotivo) {
    if (cStat != 539 && cStat != 204)
        return std::nullopt;
    QString other = duplicateKey(xMotivo);
    if (other.isEmpty() && cStat == 204)
        other = rec.chave; // the same key, received before
    // A note of this number: same issuer, model, series and number. A key
    // of another issuer or number is the authority's business, not a note
    // of the shop: the refusal is like any other.
    if (other.size() != 44 || other.mid(6, 28) != rec.chave.mid(6, 28))
        return std::nullopt;
    // Only a note this same document sent is taken as its own; the items
    // and total of any other were never compared with the document.
    const std::optional<NoteRecord> holder = NoteRecords::byKey(c_, other);
    // A note an earlier version issued for this sale, which the register
    // alone keeps, is the sale's own too.
    const bool sentHere =
        other == rec.chave ||
        (holder && holder->documento == rec.documento && holder->modelo == rec.modelo) ||
        (!holder && rec.modelo == 55 && isSale(rec.tipomov) &&
         LiveNotes::registerHoldsForSale(c_, rec.documento, other));
    if (!sentHere)
        return holder ? std::nullopt : std::optional(takenElsewhere(rec, other, cStat, xMotivo));
    if (other != rec.chave) {
        const QString xml = holder && holder->chave == other ? holder->xml : QString();
        NoteRecords::rekey(c_, rec.id, other, xml);
        rec.chave = other;
        rec.xml = xml;
    }
    try {
        return concludeQuery(rec, nullptr);
    } catch (const std::exception& e) {
        // The number is taken by that note: it is asked about next time.
        return noAnswer(rec, QString::fromUtf8(e.what()));
    }
}

IssueResult Delivery::takenElsewhere(NoteRecord& rec, const QString& other, int cStat,
                                     const QString& xMotivo) {
    rec.cstat = cStat;
    rec.xmotivo = xMotivo;
    NoteRecords::markExternal(c_, rec, other);
    IssueResult result;
    result.message =
        statusText(cStat, xMotivo) + kNewLine +
        QStringLiteral("A SEFAZ já tem a %1 %2 da série %3 com a chave %4, que não foi emitida "
                       "por este sistema. Nada foi registrado %5: o número %2 fica marcado "
                       "como usado, e a próxima tentativa usará outro número.")
            .arg(rec.modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"))
            .arg(rec.numero)
            .arg(rec.serie)
            .arg(other, documentName(rec.documento, rec.tipomov, "na", "no"));
    return result;
}

IssueResult Delivery::externalStatus(NoteRecord& rec) {
    const TNFeConsulta& q = query(rec);
    keepAnswer(rec, q, rec.situacao);
    IssueResult result;
    result.key = rec.chave;
    result.message = QStringLiteral("A %1 não foi emitida por este sistema e não pertence a "
                                    "nenhum documento: o número %2 fica marcado como usado. "
                                    "SEFAZ: %3")
                         .arg(rec.name())
                         .arg(rec.numero)
                         .arg(statusText(q.cStat, q.xMotivo));
    return result;
}

IssueResult Delivery::record(NoteRecord& rec, const TProcNFe& proc) {
    IssueResult result;
    result.key = rec.chave;
    result.protocol = proc.nProt;
    result.receipt = rec.recibo;
    NoteRecord answered = rec;
    answered.situacao = NoteRecord::autorizada();
    answered.cstat = proc.cStat;
    answered.xmotivo = proc.xMotivo;
    answered.protocolo = proc.nProt;
    // Whether anything here changed: a refresh of a note recorded as the
    // authority holds it says so in words.
    bool changed = rec.situacao != answered.situacao || rec.protocolo != answered.protocolo;
    bool reinstated = false;
    try {
        RunTransaction(c_, [&] {
            NoteRecords::answer(c_, answered);
            if (rec.modelo == 65) {
                c_.run(QStringLiteral("UPDATE venda SET protocolo_nfce = ? WHERE vendaI = ?"),
                       {proc.nProt, rec.documento});
                ShopParameters::raiseTo(c_, ShopCounter::UltNfce, rec.numero);
            } else {
                if (isSale(rec.tipomov))
                    c_.run(QStringLiteral("UPDATE venda SET nf = ?, nf_serie = ? WHERE "
                                          "vendaI = ?"),
                           {rec.numero, rec.serie, rec.documento});
                if (FiscalNotes::registerIssued(c_, issuedNote(rec, proc)))
                    changed = true;
                // The register follows the authority: a note it holds
                // cancelled in the books alone stands again.
                reinstated = FiscalNotes::reinstateIssued(c_, rec.chave);
            }
        });
    } catch (const std::exception& e) {
        // Authorised but not recorded: the row keeps the note "sem
        // resposta", so the next attempt or "Atualizar" finds it authorised
        // and records it without sending it again.
        result.message =
            QStringLiteral("A %1 foi autorizada pela SEFAZ (protocolo %2), mas não foi "
                           "registrada: %3")
                .arg(rec.name(), proc.nProt, QString::fromUtf8(e.what())) +
            kNewLine +
            QStringLiteral("Use \"Atualizar NFE\" ou envie de novo: a nota será consultada e "
                           "registrada, sem novo envio.");
        return result;
    }
    rec = answered;
    result.authorised = true;
    result.dados = dados(rec, proc);
    if (reinstated)
        result.message = NoteRecords::reinstatedText(rec, proc.nProt);
    else if (refreshing_ && !changed)
        result.message = NoteDelivery::unchanged(rec, proc.cStat, proc.xMotivo, proc.nProt);
    // Only the authorised note itself prints; a note known by its key alone
    // (its XML not kept) has nothing to print.
    if (nfe_.NotasFiscais.Count() == 0) {
        if (!changed && refreshing_)
            return result;
        const QString unprinted = QStringLiteral("A %1 já estava autorizada (protocolo %2) e foi "
                                                 "registrada; o XML dela não está guardado, e "
                                                 "não há o que imprimir.")
                                      .arg(rec.name(), proc.nProt);
        result.message =
            result.message.isEmpty() ? unprinted : result.message + kNewLine + unprinted;
    } else if (refreshing_) {
        // The refresh saves the PDF; the receipt or DANFE printed when issued.
        try {
            nfe_.NotasFiscais.PrintAllNotesToPdf();
        } catch (const std::exception& e) {
            result.printFailure = QString::fromUtf8(e.what());
        }
    } else {
        result.printFailure = NoteDelivery::printNotes(nfe_);
    }
    return result;
}

IssueResult Delivery::deny(NoteRecord& rec, const TProcNFe& proc) {
    NoteRecord answered = rec;
    answered.situacao = NoteRecord::denegada();
    answered.cstat = proc.cStat;
    answered.xmotivo = proc.xMotivo;
    answered.protocolo = proc.nProt;
    RunTransaction(c_, [&] {
        NoteRecords::answer(c_, answered);
        if (rec.modelo == 65) {
            ShopParameters::raiseTo(c_, ShopCounter::UltNfce, rec.numero);
        } else {
            FiscalNote note = issuedNote(rec, proc);
            // Without fiscal effect, like a cancelled note.
            note.cancelada = QStringLiteral("S");
            note.motivo = QString(codes::NfDenied) + QLatin1Char(' ') + QString::number(proc.cStat);
            FiscalNotes::registerIssued(c_, note);
        }
    });
    rec = answered;
    IssueResult result;
    result.key = rec.chave;
    result.message =
        QStringLiteral("Uso denegado pela SEFAZ: %1").arg(statusText(proc.cStat, proc.xMotivo)) +
        kNewLine +
        QStringLiteral("A %1 não tem valor fiscal e não foi impressa; o número %2 fica usado. "
                       "Protocolo da denegação: %3.")
            .arg(rec.name())
            .arg(rec.numero)
            .arg(proc.nProt);
    return result;
}

IssueResult Delivery::refuse(NoteRecord& rec, int cStat, const QString& xMotivo,
                             const QString& situacao) {
    rec.situacao = situacao;
    rec.cstat = cStat;
    rec.xmotivo = xMotivo;
    NoteRecords::answer(c_, rec);
    IssueResult result;
    result.key = rec.chave;
    result.receipt = rec.recibo;
    result.message = statusText(cStat, xMotivo);
    return result;
}

IssueResult Delivery::voidedNumber(NoteRecord& rec, int cStat, const QString& xMotivo) {
    IssueResult result = refuse(rec, cStat, xMotivo, NoteRecord::inutilizada());
    result.message +=
        kNewLine +
        QStringLiteral("O número %1 da %2 série %3 está inutilizado na SEFAZ: nenhuma nota o "
                       "usa. Nada foi registrado %4, e a próxima tentativa usará outro número.")
            .arg(rec.numero)
            .arg(rec.modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"))
            .arg(rec.serie)
            .arg(documentName(rec.documento, rec.tipomov, "na", "no"));
    return result;
}

std::optional<IssueResult> Delivery::pastNextFree(const NoteRecord& rec) {
    // A note under way or authorised is dealt with as it is; a number kept
    // from a refused or unsent attempt is used whatever was typed.
    const std::optional<NoteRecord> prior = NoteRecords::lastOf(c_, rec.documento, rec.modelo);
    if (prior && (prior->situacao == NoteRecord::semResposta() ||
                  prior->situacao == NoteRecord::autorizada()))
        return std::nullopt;
    const std::optional<NoteRecord> own =
        NoteRecords::lastOf(c_, rec.documento, rec.modelo, rec.serie);
    if (own && own->keepsNumber())
        return std::nullopt;
    const int typed = NoteParts::integerOf(f_.edNota);
    const int next = NoteNumbers::next(c_, rec.modelo, rec.serie);
    if (typed <= next ||
        dialogs::confirm(NoteDelivery::gapQuestion(rec.modelo, rec.serie, typed, next),
                         QStringLiteral("Numeração")))
        return std::nullopt;
    IssueResult result;
    result.message = QStringLiteral("Nada foi enviado.");
    return result;
}

IssueResult Delivery::notSent(NoteRecord& rec, const QString& failure) {
    rec.situacao = NoteRecord::naoEnviada();
    NoteRecords::answer(c_, rec);
    IssueResult result;
    result.key = rec.chave;
    result.message = explained(failure, QStringLiteral("Nada foi enviado à SEFAZ: a %1 fica com o "
                                                       "número %2 e será enviada na próxima "
                                                       "tentativa.")
                                            .arg(rec.name())
                                            .arg(rec.numero));
    return result;
}

IssueResult Delivery::noAnswer(NoteRecord& rec, const QString& failure) {
    if (!rec.recibo.isEmpty())
        NoteRecords::answer(c_, rec);
    IssueResult result;
    result.key = rec.chave;
    result.receipt = rec.recibo;
    result.message =
        explained(failure.isEmpty() ? QStringLiteral("A SEFAZ não respondeu.") : failure,
                  QStringLiteral("A situação da %1 é desconhecida: ela será consultada na SEFAZ "
                                 "na próxima tentativa, antes de qualquer novo envio.")
                      .arg(rec.name()));
    return result;
}

FiscalNote Delivery::issuedNote(const NoteRecord& rec, const TProcNFe& proc) const {
    TNFe note;
    readSignedNote(rec.xml, note);
    // An entry or an exit as the note says; a note known by its key alone is
    // what its document's kind is.
    const bool entry = rec.xml.isEmpty() ? NoteOperations::of(rec.tipomov).entry
                                         : note.ide.tpNF == TqvTpNF::tnEntrada;
    FiscalNote row;
    row.documento = QString::number(rec.numero);
    row.favorecido = documentParty(rec, note, entry);
    row.tipo = entry ? QStringLiteral("E") : QStringLiteral("S");
    row.serie = QString::number(rec.serie);
    if (!rec.xml.isEmpty()) {
        // The note's own emission, on the shop's clock: the register's day
        // and month are the shop's, whatever offset the note was written
        // with.
        const QDate emission = InShopZone(UFCodeToUF(note.ide.cUF), note.ide.dhEmi).date();
        row.emissao = emission;
        row.recepcao = emission;
        row.vlrcontabil = note.total.ICMSTot.vNF.ToDouble();
        row.basecalculo = note.total.ICMSTot.vProd.ToDouble();
        // Every item of a note the shop issues carries the note's operation.
        if (note.det.Count() > 0)
            row.cfop = note.det[0].prod.CFOP;
    } else if (proc.dhRecbto.isValid()) {
        // Known by its key alone: the day the authority received it.
        const QDate received =
            InShopZone(UFCodeToUF(AccessKeyUFCode(rec.chave)), proc.dhRecbto).date();
        row.emissao = received;
        row.recepcao = received;
    }
    row.reciboNfe = rec.recibo;
    row.protocoloNfe = proc.nProt;
    row.chaveNfe = rec.chave;
    return row;
}

int Delivery::documentParty(const NoteRecord& rec, const TNFe& note, bool entry) const {
    if (rec.cliente > 0)
        return rec.cliente;
    // A row held before the party was kept with it: the document's own, a
    // sale's buyer (never the card operator its card part names).
    QVariant party;
    if (isSale(rec.tipomov)) {
        if (const std::optional<int> buyer = SaleBuyer::of(c_, rec.documento))
            party = *buyer;
    } else {
        party = c_.scalar(QStringLiteral("SELECT favorecido FROM movestoque WHERE documento = ? "
                                         "AND TipoMov = ? LIMIT 1"),
                          {rec.documento, rec.tipomov});
    }
    if (party.isValid() && party.toInt() > 0)
        return party.toInt();
    // Else the party the note names: the supplier of an entry note, the
    // client of an exit note.
    const QString document = note.dest.CNPJ_CPF;
    if (document.isEmpty())
        return 0;
    return c_
        .scalar(entry ? QStringLiteral("SELECT codigo FROM fornecedores WHERE cnpj = ? OR cpf = ? "
                                       "LIMIT 1")
                      : QStringLiteral("SELECT codigo FROM clientes WHERE cnpj = ? OR cpf = ? "
                                       "LIMIT 1"),
                {document, document})
        .toInt();
}

QStringList Delivery::dados(const NoteRecord& rec, const TProcNFe& proc) const {
    if (rec.modelo == 65)
        return {QString(),
                QStringLiteral("Envio NFe"),
                QStringLiteral("verAplic: ") + proc.verAplic,
                QStringLiteral("cStat: ") + QString::number(proc.cStat),
                QStringLiteral("xMotivo: ") + proc.xMotivo,
                QStringLiteral("cMsg: ") + QString::number(proc.cMsg),
                QStringLiteral("xMsg: ") + proc.xMsg,
                QStringLiteral("Protocolo: ") + proc.nProt};
    return {QString(),
            QStringLiteral("Envio NFe"),
            QStringLiteral("tpAmb: ") + TpAmbToText(proc.tpAmb),
            QStringLiteral("verAplic: ") + proc.verAplic,
            QStringLiteral("cStat: ") + QString::number(proc.cStat),
            QStringLiteral("xMotivo: ") + proc.xMotivo,
            QStringLiteral("Recibo: ") + rec.recibo,
            QStringLiteral("Protocolo: ") + proc.nProt,
            QStringLiteral("Chave: ") + rec.chave};
}

std::optional<IssueResult> Delivery::refresh() {
    refreshing_ = true;
    const NoteRecord wanted = recordOf(f_);
    bool numeric = false;
    const int number = f_.edNota.trimmed().toInt(&numeric);
    std::optional<NoteRecord> rec;
    if (numeric)
        rec = NoteRecords::byNumber(c_, wanted.modelo, wanted.serie, number);
    if (!rec)
        rec = NoteRecords::lastOf(c_, wanted.documento, wanted.modelo, std::nullopt, wanted.tipomov,
                                  wanted.favorecido);
    if (!rec || rec->chave.isEmpty())
        return std::nullopt;
    if (rec->documento.isEmpty())
        return externalStatus(*rec);
    const bool another = rec->documento != wanted.documento;
    IssueResult result = concludeQuery(*rec, nullptr);
    // The note is recorded for the document it was issued for, never for
    // the one whose window is open; the clerk is told whose it is.
    if (another) {
        const QString whose =
            QStringLiteral("A %1 é %2, não deste documento (%3)")
                .arg(rec->name(), documentName(rec->documento, rec->tipomov, "da", "do"),
                     documentName(wanted.documento, wanted.tipomov)) +
            (result.authorised ? QStringLiteral(": ela foi registrada %1.")
                                     .arg(documentName(rec->documento, rec->tipomov, "na", "no"))
                               : QStringLiteral("."));
        result.message = result.message.isEmpty() ? whose : whose + kNewLine + result.message;
    }
    return result;
}

} // namespace

QString NoteDelivery::sendLockName(Connection& connection, const QString& documento,
                                   const QString& tipomov, std::optional<int> favorecido) {
    // The server's locks are shared by all its databases: the name is of
    // this shop's database, within the 64 characters a name may have.
    return connection
        .scalar(QStringLiteral("SELECT CONCAT('qv_envio_nota_', MD5(CONCAT_WS('|', DATABASE(), "
                               "?, ?, ?)))"),
                {tipomov, documento,
                 favorecido ? QVariant(*favorecido) : QVariant(QMetaType::fromType<int>())})
        .toString();
}

QString NoteDelivery::unchanged(const NoteRecord& note, int cStat, const QString& xMotivo,
                                const QString& protocolo) {
    QString holds;
    if (TQvNFe::IsCancelledStatus(cStat))
        holds = QStringLiteral("está cancelada na SEFAZ");
    else if (outcomeOf(cStat) == NoteOutcome::Authorised)
        holds = QStringLiteral("está autorizada na SEFAZ (protocolo %1)").arg(protocolo);
    else if (outcomeOf(cStat) == NoteOutcome::Denied)
        holds =
            QStringLiteral("teve o uso denegado pela SEFAZ (%1)").arg(statusText(cStat, xMotivo));
    else if (cStat == 217)
        holds = QStringLiteral("não consta na base da SEFAZ");
    else
        return QStringLiteral("A SEFAZ respondeu sobre a %1: %2. Nada mudou aqui.")
            .arg(note.name(), statusText(cStat, xMotivo));
    return QStringLiteral("A %1 %2: nada mudou aqui.").arg(note.name(), holds);
}

QString NoteDelivery::standingNote(const NoteRecord& note, const QString& documento,
                                   const QString& tipomov, int modelo) {
    if (note.modelo == modelo) {
        if (note.situacao == NoteRecord::autorizada())
            return alreadyAuthorised(note);
        return QStringLiteral("A %1 %2 já está sendo enviada e ainda não tem resposta da SEFAZ: "
                              "nada foi enviado, e nenhum outro número foi tomado. Use "
                              "\"Atualizar\" para saber o que a SEFAZ respondeu.")
            .arg(note.name(), documentName(documento, tipomov, "da", "do"));
    }
    const QString wanted = modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e");
    const QString held = note.modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e");
    if (note.situacao == NoteRecord::autorizada())
        return QStringLiteral("A %1 já tem a %2, autorizada (protocolo %3): uma venda tem uma só "
                              "nota fiscal. Para emitir a %4, cancele antes a %5 (evento de "
                              "cancelamento). Nada foi enviado.")
                   .arg(documentName(documento, tipomov), note.name(), note.protocolo, wanted,
                        held) +
               booksCancelled(note);
    // A note never answered has no protocol to cancel with: the authority is
    // asked first. An NFC-e is asked about by sending it again, which asks
    // before anything is sent; an NF-e in the window that sent it.
    if (note.modelo == 65)
        return QStringLiteral(
                   "A %1 já tem a %2, enviada e ainda sem resposta da SEFAZ: uma venda "
                   "tem uma só nota fiscal. Use \"Enviar NFC-e\" de novo na Consulta "
                   "de Vendas: ele consulta essa NFC-e na SEFAZ antes de qualquer novo "
                   "envio. Se a SEFAZ a autorizou, cancele-a (evento de cancelamento) "
                   "antes de emitir a %3; se a rejeitou, a %3 pode ser emitida. Nada foi "
                   "enviado.")
            .arg(documentName(documento, tipomov), note.name(), wanted);
    return QStringLiteral("A %1 já tem a %2, enviada e ainda sem resposta da SEFAZ: uma venda tem "
                          "uma só nota fiscal. Consulte-a com \"Atualizar NFE\" na janela "
                          "Emissão de %3: se a SEFAZ a autorizou, cancele-a (evento de "
                          "cancelamento) antes de emitir a %4; se a rejeitou, a %4 pode ser "
                          "emitida. Nada foi enviado.")
        .arg(documentName(documento, tipomov), note.name(), held, wanted);
}

QString NoteDelivery::gapQuestion(int modelo, int serie, int typed, int next) {
    const QString voiding = QStringLiteral("na SEFAZ (\"Inutilizar Numeração\")");
    const QString left =
        typed - 1 == next
            ? QStringLiteral("o número %1 fica sem nota e terá de ser inutilizado %2, a não ser "
                             "que outro sistema da loja o tenha usado")
                  .arg(next)
                  .arg(voiding)
            : QStringLiteral("os números %1 a %2 ficam sem nota e terão de ser inutilizados %3, "
                             "a não ser que outro sistema da loja os tenha usado")
                  .arg(next)
                  .arg(typed - 1)
                  .arg(voiding);
    return QStringLiteral("O número %1 digitado passa do próximo número livre da %2 série %3, o "
                          "%4: %5.\nEmitir a nota com o número %1?")
        .arg(typed)
        .arg(modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"))
        .arg(serie)
        .arg(next)
        .arg(left);
}

QString NoteDelivery::saleCancelled(Connection& connection, const QString& vendaI) {
    QSqlQuery q = connection.run(QStringLiteral("SELECT COALESCE(SUM(fechada = ?), 0), "
                                                "COALESCE(SUM(fechada = ?), 0) FROM venda WHERE "
                                                "vendaI = ?"),
                                 {QString(QLatin1Char(codes::SaleCancelled)),
                                  QString(QLatin1Char(codes::SaleClosed)), vendaI});
    if (!q.next() || q.value(0).toInt() == 0 || q.value(1).toInt() > 0)
        return QString();
    return QStringLiteral("A venda %1 está cancelada: uma venda cancelada não tem nota fiscal. "
                          "Nada foi montado nem enviado.")
        .arg(vendaI);
}

QString NoteDelivery::alreadyAuthorised(const NoteRecord& note) {
    return QStringLiteral("A %1 deste documento já foi autorizada (protocolo %2): nada foi "
                          "enviado.")
               .arg(note.name(), note.protocolo) +
           booksCancelled(note);
}

IssueResult NoteDelivery::issue(Connection& connection, TQvNFe& component,
                                const IssuingFields& fields, bool synchronous, const Build& build) {
    // An attempt is kept in its row, not among the saved notes: the notes'
    // folder holds only notes the authority answered with a protocol.
    component.Configuracoes().Arquivos().SalvarApenasNFeProcessadas = true;
    return Delivery(connection, component, fields).issue(synchronous, build);
}

std::optional<IssueResult> NoteDelivery::refresh(Connection& connection, TQvNFe& component,
                                                 const IssuingFields& fields) {
    return Delivery(connection, component, fields).refresh();
}

NoteOutcome NoteDelivery::outcomeOf(int cStat) {
    if (TQvNFe::IsDeniedStatus(cStat))
        return NoteOutcome::Denied;
    return TQvNFe::IsConfirmedStatus(cStat) ? NoteOutcome::Authorised : NoteOutcome::Refused;
}

QString NoteDelivery::printNotes(TQvNFe& component) {
    if (!component.DANFE())
        return QString();
    try {
        component.NotasFiscais.PrintAllNotes();
        component.NotasFiscais.PrintAllNotesToPdf();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace qv::nfe
