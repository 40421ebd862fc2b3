#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/TGerador.h"
#include "nfe/model/TLeitor.h"
#include "nfe/model/TSignature.h"
#include "nfe/services/messages/TRetInutNFe.h"

#include <QString>

namespace qv::nfe {

// Request of the voiding of a range of note numbers (inutNFe).
class TinutNFe {
public:
    TGerador Gerador;
    TLeitor Leitor;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    int cUF = 0;
    int ano = 0;  // four digits or two; writing leaves two
    QString CNPJ; // only its digits are written
    int mod = 0;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QString xJust;
    QString Id; // set by the writer
    QString Versao;
    TRetInutNFe RetInutNFe; // filled by no operation here; kept for the printout
    TSignature signature;   // written when its URI is set

    // The text goes to Gerador.ArquivoFormatoXML; true when no alert was
    // raised. Sets Id, and turns a four-digit ano above 2000 into two digits.
    bool WriteXml();
};

} // namespace qv::nfe
