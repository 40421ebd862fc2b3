#pragma once
#include "nfe/issuing/IssueResult.h"

#include <QString>

#include <functional>
#include <optional>

namespace qv {
class Connection;
}

namespace qv::nfe {

class TQvNFe;
struct IssuingFields;
struct NoteRecord;

// What the authority's status says of a note.
enum class NoteOutcome {
    Authorised, // 100, 150: the register, the sale and the counter are written
    Denied,     // 110, 301, 302, 303: the number is used; nothing prints
    Refused,    // any other status: the number stays with the document
};

// A note's life from the number it holds to its record, for the NFC-e and
// the NF-e alike. Before a note leaves the program its number, key and
// signed XML are a row of `nfe_emissao` (NoteRecords), committed on their
// own. The answer then closes the row: authorised, denied or refused. A
// note whose answer never came keeps its row "sem resposta", and the next
// attempt for its document asks the authority about that key before
// anything else: authorised, it is recorded and printed with no new send;
// unknown to the authority (217), the same signed XML goes again. A note
// that provably never left (no connection, the secure link failed, the
// address refused) is "não enviada": its number stays with the document and
// the next attempt sends at once. A refusal for duplicity is adopted only
// for a note this same document sent (or, of a sale, the NF-e an earlier
// version issued for it, which the register alone keeps); one naming a note
// this program never sent marks the number taken by it. The register's note is made from the
// note's own XML (an entry or an exit, with its operation code) and its
// document's party, never from an open window.
// Printing comes only after the record is committed.
class NoteDelivery {
public:
    // Empties the note collection and builds the document's note under the
    // number given.
    using Build = std::function<void(const QString& number)>;

    // Issues the note of the fields' document (sale or stock document),
    // synchronously (NFC-e) or with receipt polling (NF-e).
    static IssueResult issue(Connection& connection, TQvNFe& component, const IssuingFields& fields,
                             bool synchronous, const Build& build);

    // "Atualizar": asks the authority about the note the fields name (by
    // model, series and number, else the document's last note) and records
    // what it says for the document that note was issued for, saying so
    // when that is not the fields' document. Nothing when no such note was
    // ever held here.
    static std::optional<IssueResult> refresh(Connection& connection, TQvNFe& component,
                                              const IssuingFields& fields);

    static NoteOutcome outcomeOf(int cStat);

    // The server's lock (GET_LOCK) a terminal holds while it sends a
    // document's note: another terminal that finds it taken sends nothing.
    // A stock document is named with its party.
    static QString sendLockName(Connection& connection, const QString& documento,
                                const QString& tipomov,
                                std::optional<int> favorecido = std::nullopt);

    // "A NFC-e 42 (...) deste documento já foi autorizada (protocolo ...):
    // nada foi enviado."
    static QString alreadyAuthorised(const NoteRecord& note);
    // What the authority said of a note when "Atualizar" changes nothing
    // here, in words: authorised, cancelled, unknown, or its answer.
    static QString unchanged(const NoteRecord& note, int cStat, const QString& xMotivo,
                             const QString& protocolo);
    // Why a note of `modelo` is not sent for the document: the note that
    // already stands for it (authorised, or sent and unanswered), of that
    // model or of the other one.
    static QString standingNote(const NoteRecord& note, const QString& documento,
                                const QString& tipomov, int modelo);
    // What the clerk is asked of a number typed past the next free one,
    // naming the numbers it leaves behind.
    static QString gapQuestion(int modelo, int serie, int typed, int next);
    // The word for a sale that is cancelled (no closed row left, a
    // cancelled one): it has no note. Empty for any other sale.
    static QString saleCancelled(Connection& connection, const QString& vendaI);

    // Prints every note of the component on its printer and saves their
    // PDFs; the text of a failure, empty when none.
    static QString printNotes(TQvNFe& component);
};

} // namespace qv::nfe
