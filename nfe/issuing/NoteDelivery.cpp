#include "nfe/issuing/NoteDelivery.h"
#include "books/FiscalNotes.h"
#include "data/ShopParameters.h"
#include "nfe/issuing/IssuingFields.h"
#include "nfe/issuing/NoteParts.h"
#include "nfe/issuing/NoteRecords.h"
#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/services/component/NotaFiscal.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/webservices/TWebServices.h"
#include "platform/core/AppError.h"
#include "platform/db/Connection.h"
#include "platform/db/RetriedTransaction.h"

#include <QRegularExpression>

namespace qv::nfe {
namespace {

const QString kNewLine = QStringLiteral("\n");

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
    return r;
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
    // What the query said, acted on; 217 resends when `resend` is given.
    // Throws what the query throws.
    IssueResult concludeQuery(NoteRecord& rec, const std::function<IssueResult()>& resend);
    IssueResult conclude(NoteRecord& rec, const TProcNFe& proc, int cStat, const QString& xMotivo);
    IssueResult record(NoteRecord& rec, const TProcNFe& proc);
    IssueResult deny(NoteRecord& rec, const TProcNFe& proc);
    IssueResult refuse(NoteRecord& rec, int cStat, const QString& xMotivo);
    IssueResult noAnswer(NoteRecord& rec, const QString& failure);
    // A refusal for duplicity that names the shop's own note of this
    // number: that note is asked about and, authorised, recorded.
    std::optional<IssueResult> adopt(NoteRecord& rec, int cStat, const QString& xMotivo);
    FiscalNote exitNote(const NoteRecord& rec, const TProcNFe& proc) const;
    QStringList dados(const NoteRecord& rec, const TProcNFe& proc) const;
    QString noteName(const NoteRecord& rec) const {
        return QStringLiteral("%1 %2 (série %3, chave %4)")
            .arg(rec.modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"))
            .arg(rec.numero)
            .arg(rec.serie)
            .arg(rec.chave);
    }

    Connection& c_;
    TQvNFe& nfe_;
    const IssuingFields& f_;
    bool refreshing_ = false;
};

IssueResult Delivery::issue(bool synchronous, const NoteDelivery::Build& build) {
    NoteRecord rec = recordOf(f_);
    const std::optional<NoteRecord> prior = NoteRecords::lastOf(c_, rec.documento, rec.modelo);
    if (prior && prior->situacao == NoteRecord::semResposta()) {
        rec = *prior;
        try {
            return concludeQuery(rec, [&] { return transmit(rec, synchronous); });
        } catch (const std::exception& e) {
            IssueResult result;
            result.key = rec.chave;
            result.message = QString::fromUtf8(e.what()) + kNewLine +
                             QStringLiteral("A %1 foi enviada antes e ficou sem resposta; não foi "
                                            "possível consultá-la agora, e nada foi enviado de "
                                            "novo. Tente mais tarde.")
                                 .arg(noteName(rec));
            return result;
        }
    }
    if (prior && prior->situacao == NoteRecord::autorizada()) {
        IssueResult result;
        result.message = QStringLiteral("A %1 deste documento já foi autorizada (protocolo %2): "
                                        "nada foi enviado.")
                             .arg(noteName(*prior), prior->protocolo);
        return result;
    }
    // A refused note's number stays with its document.
    int number = prior && prior->situacao == NoteRecord::rejeitada()
                     ? prior->numero
                     : NoteParts::integerOf(f_.edNota);
    for (int attempt = 0;; ++attempt) {
        build(QString::number(number));
        nfe_.NotasFiscais.SignAllNotes();
        nfe_.NotasFiscais.ValidateAllNotes();
        NotaFiscal& note = nfe_.NotasFiscais.NoteAt(0);
        rec.numero = number;
        rec.chave = note.KeyDigits();
        rec.xml = note.GetSignedXml();
        const NumberHold hold = NoteRecords::hold(c_, rec);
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
    return transmit(rec, synchronous);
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

IssueResult Delivery::concludeQuery(NoteRecord& rec, const std::function<IssueResult()>& resend) {
    const TNFeConsulta& q = query(rec);
    if (TQvNFe::IsCancelledStatus(q.cStat)) {
        rec.situacao = NoteRecord::cancelada();
        rec.cstat = q.cStat;
        rec.xmotivo = q.xMotivo;
        rec.protocolo = q.protNFe.nProt;
        NoteRecords::answer(c_, rec);
        IssueResult result;
        result.key = rec.chave;
        result.message = QStringLiteral("A %1 está cancelada na SEFAZ: %2")
                             .arg(noteName(rec), statusText(q.cStat, q.xMotivo));
        return result;
    }
    if (TQvNFe::IsProcessedStatus(q.cStat))
        return conclude(rec, q.protNFe, q.protNFe.cStat ? q.protNFe.cStat : q.cStat,
                        q.protNFe.xMotivo.isEmpty() ? q.xMotivo : q.protNFe.xMotivo);
    // Unknown to the authority: it never took the note in. The same signed
    // XML goes again, under the same key.
    if (q.cStat == 217 && !rec.xml.isEmpty() && resend)
        return resend();
    // Unknown and nothing kept to send again: the number is built anew.
    if (q.cStat == 217 && rec.xml.isEmpty())
        return refuse(rec, q.cStat, q.xMotivo);
    IssueResult result;
    result.key = rec.chave;
    if (q.cStat == 217)
        result.message = QStringLiteral("A %1 não consta na base da SEFAZ: ela será enviada de "
                                        "novo, com a mesma chave, na próxima tentativa.")
                             .arg(noteName(rec));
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
    // The shop's own note of this number: same issuer, model, series and
    // number, held by no other document.
    if (other.size() != 44 || other.mid(6, 28) != rec.chave.mid(6, 28))
        return std::nullopt;
    const std::optional<NoteRecord> holder = NoteRecords::byKey(c_, other);
    if (holder && holder->documento != rec.documento)
        return std::nullopt;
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
    try {
        RunTransaction(c_, [&] {
            NoteRecords::answer(c_, answered);
            if (rec.modelo == 65) {
                c_.run(QStringLiteral("UPDATE venda SET protocolo_nfce = ? WHERE vendaI = ?"),
                       {proc.nProt, rec.documento});
                ShopParameters::raiseTo(c_, ShopCounter::UltNfce, rec.numero);
            } else {
                if (f_.isSale())
                    c_.run(QStringLiteral("UPDATE venda SET nf = ? WHERE vendaI = ?"),
                           {rec.numero, rec.documento});
                FiscalNotes::registerIssuedExit(c_, exitNote(rec, proc));
            }
        });
    } catch (const std::exception& e) {
        // Authorised but not recorded: the row keeps the note "sem
        // resposta", so the next attempt or "Atualizar" finds it authorised
        // and records it without sending it again.
        result.message =
            QStringLiteral("A %1 foi autorizada pela SEFAZ (protocolo %2), mas não foi "
                           "registrada: %3")
                .arg(noteName(rec), proc.nProt, QString::fromUtf8(e.what())) +
            kNewLine +
            QStringLiteral("Use \"Atualizar NFE\" ou envie de novo: a nota será consultada e "
                           "registrada, sem novo envio.");
        return result;
    }
    rec = answered;
    result.authorised = true;
    result.dados = dados(rec, proc);
    // Only the authorised note itself prints; a note known by its key alone
    // (its XML not kept) has nothing to print.
    if (nfe_.NotasFiscais.Count() == 0) {
        result.message = QStringLiteral("A %1 já estava autorizada (protocolo %2) e foi "
                                        "registrada; o XML dela não está guardado, e não há o que "
                                        "imprimir.")
                             .arg(noteName(rec), proc.nProt);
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
            FiscalNote note = exitNote(rec, proc);
            // Without fiscal effect, like a cancelled note.
            note.cancelada = QStringLiteral("S");
            note.motivo = QStringLiteral("USO DENEGADO ") + QString::number(proc.cStat);
            FiscalNotes::registerIssuedExit(c_, note);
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
            .arg(noteName(rec))
            .arg(rec.numero)
            .arg(proc.nProt);
    return result;
}

IssueResult Delivery::refuse(NoteRecord& rec, int cStat, const QString& xMotivo) {
    rec.situacao = NoteRecord::rejeitada();
    rec.cstat = cStat;
    rec.xmotivo = xMotivo;
    NoteRecords::answer(c_, rec);
    IssueResult result;
    result.key = rec.chave;
    result.receipt = rec.recibo;
    result.message = statusText(cStat, xMotivo);
    return result;
}

IssueResult Delivery::noAnswer(NoteRecord& rec, const QString& failure) {
    if (!rec.recibo.isEmpty())
        NoteRecords::answer(c_, rec);
    IssueResult result;
    result.key = rec.chave;
    result.receipt = rec.recibo;
    // What happened first, then what it means for the note, then the
    // transport's details for whoever looks into it.
    const QString text = failure.isEmpty() ? QStringLiteral("A SEFAZ não respondeu.") : failure;
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    const qsizetype cut = text.indexOf(lineBreak);
    const QString details = cut < 0 ? QString() : text.mid(cut).trimmed();
    result.message = text.left(cut < 0 ? text.size() : cut) + kNewLine +
                     QStringLiteral("A situação da %1 é desconhecida: ela será consultada na "
                                    "SEFAZ na próxima tentativa, antes de qualquer novo envio.")
                         .arg(noteName(rec));
    if (!details.isEmpty())
        result.message += kNewLine + kNewLine + details;
    return result;
}

FiscalNote Delivery::exitNote(const NoteRecord& rec, const TProcNFe& proc) const {
    FiscalNote row;
    row.documento = QString::number(rec.numero);
    row.favorecido = f_.cliente;
    row.tipo = QStringLiteral("S");
    const QDate emission = NoteParts::dateOf(f_.edEmissao);
    row.emissao = emission;
    row.recepcao = emission;
    row.serie = f_.edSerie.trimmed();
    row.vlrcontabil = NoteParts::decimalOf(f_.edValorNota);
    row.basecalculo = NoteParts::decimalOf(f_.edValorProdutos);
    row.reciboNfe = rec.recibo;
    row.protocoloNfe = proc.nProt;
    row.chaveNfe = rec.chave;
    return row;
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
        rec = NoteRecords::lastOf(c_, wanted.documento, wanted.modelo);
    if (!rec || rec->chave.isEmpty())
        return std::nullopt;
    return concludeQuery(*rec, nullptr);
}

} // namespace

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
