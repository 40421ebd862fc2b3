#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/EventCodes.h"
#include "nfe/model/TGerador.h"

#include <QString>

namespace qv::nfe {

// Request of the NFC-e security-code administration (admCscNFCe).
class TAdmCSCNFCe {
public:
    TGerador Gerador;
    QString Versao;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    TqvIndOp indOp = TqvIndOp::ioConsultaCSC;
    QString raizCNPJ; // the first eight digits of the CNPJ
    int idCsc = 0;
    QString codigoCsc;

    // The text goes to Gerador.ArquivoFormatoXML; true when no alert was
    // raised. The code concerned is written only to revoke it.
    bool WriteXml();
};

} // namespace qv::nfe
