#pragma once
#include "nfe/issuing/IssueResult.h"
#include "nfe/issuing/NoteParts.h"

namespace qv {
class Connection;
}

namespace qv::nfe {

class TQvNFe;

// "Montar/Enviar NFe" of the NFC-e window: builds the sale's NFC-e and sends
// it at once, through the note's life of NoteDelivery: held with its key
// before it leaves, recorded (the protocol on the sale, the number on the
// shop's counter) in one transaction, and only then printed with its PDF.
class NfceIssue {
public:
    static IssueResult btMontarClick(Connection& connection, TQvNFe& component,
                                     const IssuingFields& fields, const BuildOptions& options = {});
};

} // namespace qv::nfe
