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

    // Prints every authorised note of the component on its printer and
    // saves their PDFs; the text of a failure, empty when none.
    static QString printNotes(TQvNFe& component);
};

} // namespace qv::nfe
