#pragma once
#include "nfe/issuing/NoteParts.h"

namespace qv {
class Connection;
}

namespace qv::nfe {

class NotaFiscal;
class TQvNFe;

// The NF-e of a closed sale or of a stock document.
class NfeBuild {
public:
    // What the window takes on opening: the regime of the shop's row and
    // the purpose by the movement type ("4-DEVOLUÇÃO" for a return, else
    // "1-SAÍDA" with no referenced key). The window then shows the ICMS the
    // note will carry under that regime (NoteIcms, which the build writes).
    static void FormShow(Connection& connection, IssuingFields& fields);

    // Appends one note to the component's collection and fills it; its XML
    // is generated. The environment is the component's setting.
    static NotaFiscal& BuildNfe(Connection& connection, TQvNFe& component,
                                const IssuingFields& fields, const BuildOptions& options = {});
};

} // namespace qv::nfe
