#pragma once
#include "data/CodeSets.h"
#include "nfe/issuing/IssuedItems.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace qv {
class Connection;
}

namespace qv::nfe {

// One note's life in `nfe_emissao`: the document it is for, the number it
// holds, its key and signed XML, and what the authority said of it.
struct NoteRecord {
    int id = 0;
    int modelo = 0;
    int serie = 0;
    int numero = 0;
    QString documento; // the sale or the stock document; empty for a note issued elsewhere
    QString tipomov;   // the movement type of the items
    QString chave;
    QString xml; // the signed note as sent
    QString situacao;
    int cstat = 0;
    QString xmotivo;
    QString protocolo;
    QString recibo;
    int cliente = 0; // the note's party when it was held (whom it names); 0 when not known
    // Not kept in the row: the party of the stock document the note is of,
    // as its rows carry it (a client's return's rows carry the return
    // payee, its note the buyer); none for a sale.
    std::optional<int> favorecido;
    // Not kept in the row: the items the built note declares of its
    // document (NoteParts::declared); none when it was built from no
    // document's rows.
    std::optional<std::vector<DeclaredItem>> declared;
    // Not kept in the row: an earlier version's NF-e, which the register
    // holds cancelled in the books alone (LiveNote::booksCancelled).
    bool booksCancelled = false;

    // The states of `situacao`.
    // Sent, its answer never came: asked about before anything else.
    static QString semResposta() { return QString(codes::NoteUnanswered); }
    static QString autorizada() { return QString(codes::NoteAuthorised); }
    static QString denegada() { return QString(codes::NoteDenied); }
    // Refused: the number stays with the document for its next attempt.
    static QString rejeitada() { return QString(codes::NoteRefused); }
    static QString cancelada() { return QString(codes::NoteCancelled); }
    // Never left the program (no connection, the secure link failed, the
    // address refused): the number stays with the document, and the next
    // attempt sends without asking first.
    static QString naoEnviada() { return codes::NoteUnsent.toString(); }
    // A note of this number the authority holds under a key this program
    // never sent: the row has no document and only marks the number taken.
    static QString externa() { return QStringLiteral("externa"); }
    // Its number voided at the authority (inutilização): no note takes it,
    // and its document's next attempt takes another.
    static QString inutilizada() { return QString(codes::NoteVoided); }

    // "NFC-e 42 (série 1, chave ...)"; "NFC-e (protocolo ...)" for an
    // earlier version's NFC-e, known by its protocol alone.
    QString name() const;
    // The note of a key as the key names it: its model, series and number.
    static NoteRecord ofKey(const QString& chave);
    // The row's number is kept for its document's next attempt.
    bool keepsNumber() const { return situacao == rejeitada() || situacao == naoEnviada(); }
};

// What holding a number gave: the row, the number to try instead, or the
// note that already stands for the document.
struct NumberHold {
    bool held = false;
    int id = 0;
    int number = 0; // the number held, or the next free one
    // A note of the document, of either model, authorised or sent and
    // still unanswered (another terminal's send under way): nothing is
    // held and no other number is given.
    std::optional<NoteRecord> standing;
    // Why the document takes no note now (its sale was cancelled, or its
    // rows are no longer what the note declares): nothing is held.
    QString refusal;
};

// A range of numbers the authority voided, as its answer says.
struct Voiding {
    int modelo = 0;
    int serie = 0;
    int first = 0;
    int last = 0;
    QString xmotivo;
    QString protocolo;
    QDateTime at; // when the authority registered it, on the shop's clock
};

// The table of notes under way and issued. Numbers are held under the lock
// of the shop's row, so two terminals never hold the same one.
class NoteRecords {
public:
    // The latest note of the document in the model, of any series or of
    // the series given; none when it has none. A stock document is given
    // with its type and party (`favorecido`): another party's document of
    // the same number has notes of its own.
    static std::optional<NoteRecord> lastOf(Connection& connection, const QString& documento,
                                            int modelo, std::optional<int> serie = std::nullopt,
                                            const QString& tipomov = QString(),
                                            std::optional<int> favorecido = std::nullopt);
    static std::optional<NoteRecord> byNumber(Connection& connection, int modelo, int serie,
                                              int numero);
    static std::optional<NoteRecord> byKey(Connection& connection, const QString& chave);
    // The note that stands for the document, of either model: authorised,
    // or sent and still unanswered; none when it has none. A sale's note an
    // earlier version issued (LiveNote::of) stands too, with no row (id 0).
    // With `lock` it is read as committed now and held for the caller's
    // transaction. A stock document is given with its party, as lastOf.
    static std::optional<NoteRecord> standingOf(Connection& connection, const QString& documento,
                                                const QString& tipomov, bool lock = false,
                                                std::optional<int> favorecido = std::nullopt);

    // Holds the record's number for its document, with its key, signed XML
    // and client, as a note whose answer has not come ("sem resposta"), in
    // a transaction of its own. A document that already has a note
    // authorised or under way, of either model, holds nothing: one
    // document, one note. A number held by another document (or by a
    // note issued elsewhere), used by another sale or taken by a note
    // already answered is not held: the result then gives the next free
    // number. The document's own number kept from a refused or unsent
    // attempt is held again. A note that declares items (`declared`) is held
    // only while its document's rows are what it declares: a row removed,
    // added or changed since it was built refuses it, nothing held.
    static NumberHold hold(Connection& connection, const NoteRecord& record);

    // The highest number held in the model and series; 0 when none.
    static int highest(Connection& connection, int modelo, int serie);

    // Writes what the authority said of the note, inside the caller's
    // transaction when there is one.
    static void answer(Connection& connection, const NoteRecord& record);
    // The note of the key became another key's (the authority holds that one).
    static void rekey(Connection& connection, int id, const QString& chave, const QString& xml);
    // The row's number is the authority's note of `chave`, which this
    // program never sent: the row leaves its document and keeps only that
    // key, so that no document takes the number again.
    static void markExternal(Connection& connection, const NoteRecord& record,
                             const QString& chave);
    // The authority voided the numbers from `first` to `last` of the model
    // and series (inutilização), which it thereby says it never received a
    // note of: each note row of one of them that was refused, never sent or
    // unanswered becomes "inutilizada", so that its document's next attempt
    // takes another number, and a number of the range with no row gets one
    // of no document, so that no note takes it. Under the lock numbers are
    // held under, in a transaction of its own. Gives the rows of documents
    // that held one of the numbers, as they were.
    static QList<NoteRecord> voided(Connection& connection, const Voiding& voiding);
    // A note cancelled by its event frees its document for another note; a
    // sale's NFC-e shows "CANCELADA" in place of its protocol. `protocolo`,
    // the authorisation's protocol when known, finds the sale of an NFC-e an
    // earlier version issued, which has no row here.
    static void cancelled(Connection& connection, const QString& chave,
                          const QString& protocolo = QString());
    // What the authority said of the note of `chave` when the program keeps
    // no row of it (one an earlier version issued): the register and the
    // sale follow it. Cancelled there (`cancelledThere`), its register's
    // note (also one the books alone had cancelled) and its sale's NFC-e
    // (found by `protocolo`, its authorisation's) are cancelled by the event; authorised there
    // (`authorisedThere`), a cancellation the register alone holds is undone. The words for the
    // clerk when anything changed; empty when the register and the sale said so already.
    static QString followAuthority(Connection& connection, const QString& chave,
                                   bool cancelledThere, bool authorisedThere,
                                   const QString& protocolo);
    // What the clerk reads once an NF-e the register held cancelled in the
    // books alone stands again there, the authority holding it authorised
    // under `protocolo`: what that cancellation took did not come back.
    static QString reinstatedText(const NoteRecord& note, const QString& protocolo);
    // What `venda.protocolo_nfce` holds for a sale whose NFC-e was cancelled.
    static QString cancelledProtocol() { return QString(codes::NfceProtocolCancelled); }
};

} // namespace qv::nfe
