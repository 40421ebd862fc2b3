#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/TGerador.h"

#include <QString>

namespace qv::nfe {

// Request of the protocol query of one note (consSitNFe).
class TConsSitNFe {
public:
    TGerador Gerador;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    QString chNFe;
    QString Versao;

    // The text goes to Gerador.ArquivoFormatoXML; true when no alert was
    // raised. Only the key's length and digits are checked.
    bool WriteXml();
};

} // namespace qv::nfe
