#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/TLeitor.h"

#include <QDateTime>
#include <QString>

namespace qv::nfe {

// Answer of the number-range voiding (retInutNFe), or a processed voiding
// file that holds the request and the answer.
class TRetInutNFe {
public:
    QString versao;
    QString Id; // Id of the request's infInut, when the text holds the request
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    QString verAplic;
    TLeitor Leitor; // the caller puts the text into Leitor.Arquivo
    int cStat = 0;
    QString xMotivo;
    QString xJust; // of the first infInut of the text: the request's in a processed file
    int cUF = 0;
    int ano = 0;
    QString CNPJ;
    int mod = 0;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QDateTime dhRecbto;
    QString nProt;

    // False when the text holds neither retInutNFe nor infInut, or reading
    // failed; what was read before a failure stays.
    bool ReadXml();
};

} // namespace qv::nfe
