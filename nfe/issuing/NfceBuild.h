#pragma once
#include "nfe/issuing/NoteParts.h"

namespace qv {
class Connection;
}

namespace qv::nfe {

class NotaFiscal;
class TQvNFe;

// The NFC-e of a closed sale, built from the window's fields, the sale's
// items and its payments.
class NfceBuild {
public:
    // Appends one note to the component's collection (clearing nothing) and
    // fills it; its XML is generated. The emission type and environment are
    // the component's settings.
    static NotaFiscal& BuildNfce(Connection& connection, TQvNFe& component,
                                 const IssuingFields& fields, const BuildOptions& options = {});
};

} // namespace qv::nfe
