#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/TLeitor.h"

#include <QDateTime>
#include <QString>

namespace qv::nfe {

// The receipt of an accepted batch.
class TInfREC {
public:
    QString nRec;
    QDateTime dhRecbto;
    int tMed = 0; // average processing time the authority announces, in seconds
};

// Answer to a batch send (retEnviNFe) that carries a receipt.
class TretEnvNFe {
public:
    QString versao;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    int cStat = 0;
    TLeitor Leitor; // the caller puts the answer into Leitor.Arquivo
    int cUF = 0;
    QString verAplic;
    QString xMotivo;
    TInfREC infRec;

    // False when the text holds no retEnviNFe or reading it failed.
    bool ReadXml();
};

} // namespace qv::nfe
