#pragma once

#include "nfe/model/TGerador.h"

#include <QString>

namespace qv::nfe {

// Request of the taxpayer registry query (ConsCad): one identification,
// the first of IE, CNPJ and CPF that is set.
class TConsCad {
public:
    TGerador Gerador;
    QString UF; // the state whose registry is queried
    QString IE;
    QString CNPJ;
    QString CPF;
    QString Versao;

    // The text goes to Gerador.ArquivoFormatoXML; true when no alert was raised.
    bool WriteXml();
};

} // namespace qv::nfe
