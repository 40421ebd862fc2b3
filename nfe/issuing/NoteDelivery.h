#pragma once
#include "nfe/issuing/IssueResult.h"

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
// unknown to the authority (217), the same signed XML goes again. Printing
// comes only after the record is committed.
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
    // what it says. Nothing when no such note was ever held here.
    static std::optional<IssueResult> refresh(Connection& connection, TQvNFe& component,
                                              const IssuingFields& fields);

    static NoteOutcome outcomeOf(int cStat);

    // Prints every note of the component on its printer and saves their
    // PDFs; the text of a failure, empty when none.
    static QString printNotes(TQvNFe& component);
};

} // namespace qv::nfe
