#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/EventCodes.h"
#include "nfe/services/messages/TMessageCollection.h"

#include <QDateTime>
#include <QString>

namespace qv::nfe {

// A pending access key the authority names in its answer to an event.
class TRetchNFePendCollectionItem {
public:
    QString ChavePend;
};

using TRetchNFePendCollection = TMessageCollection<TRetchNFePendCollectionItem>;

// The authority's answer for one event.
class TRetInfEvento {
public:
    QString Id;
    QString NomeArquivo; // the saved processed-event file; set by the services
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chNFe;
    TqvTpEvento tpEvento = TqvTpEvento::teNaoMapeado;
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest; // CNPJDest, or CPFDest when the answer has no CNPJDest
    QString emailDest;
    int cOrgaoAutor = 0;
    QDateTime dhRegEvento;
    QString nProt;
    TRetchNFePendCollection chNFePend;
    QString Xml; // the answer's infEvento group as received
};

} // namespace qv::nfe
