#pragma once
#include "nfe/issuing/IssueResult.h"
#include "nfe/issuing/NoteParts.h"

namespace qv {
class Connection;
}

namespace qv::nfe {

class TQvNFe;

// "Montar/Enviar NFe" of the NFC-e window: builds the sale's NFC-e, sends
// it at once, records the protocol on the sale and the number on the shop's
// counter in one transaction, and only then prints the receipt and saves
// its PDF.
class NfceIssue {
public:
    static IssueResult btMontarClick(Connection& connection, TQvNFe& component,
                                     const IssuingFields& fields, const BuildOptions& options = {});

    // Sends the component's one note (batch 1, printing off) and reads its
    // answer: the key, the protocol and the receipt, or, when the note came
    // back without a protocol, "cStat - xMotivo" as the message. Failures
    // with no answer of the authority (signing, schema, transport) raise.
    static IssueResult send(TQvNFe& component, bool synchronous);

    // Prints every authorised note of the component on its printer and
    // saves their PDFs; the text of a failure, empty when none.
    static QString printNotes(TQvNFe& component);
};

} // namespace qv::nfe
