#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/TLeitor.h"
#include "nfe/model/TProcNFe.h"
#include "nfe/services/messages/TMessageCollection.h"
#include "nfe/services/messages/TRetEventoNFe.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace qv::nfe {

// The old-style cancellation record (infCanc) of a query answer.
class TRetCancNFe {
public:
    QString versao; // no reader fills it
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    QDateTime dhRecbto;
    int cStat = 0; // 0: no cancellation record
    int cUF = 0;
    QString chNFe;
    QString verAplic;
    QString nProt;
    QString xMotivo;
};

class TRetEventoNFeCollectionItem {
public:
    TRetEventoNFe RetEventoNFe;
};

using TRetEventoNFeCollection = TMessageCollection<TRetEventoNFeCollectionItem>;

// Answer of the protocol query (retConsSitNFe): the note's situation, its
// authorisation protocol, its cancellation record and its processed events.
class TRetConsSitNFe {
public:
    TLeitor Leitor; // the caller puts the answer into Leitor.Arquivo
    QString versao;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    QString chNFe;
    TProcNFe protNFe; // its protocol fields are filled
    TRetCancNFe retCancNFe;
    // The processed events; absent until the first read, replaced by each read.
    std::unique_ptr<TRetEventoNFeCollection> procEventoNFe;
    QString nRec;
    QString XmlProtNFe; // the protNFe group exactly as received

    // False when the text holds no answer root or reading it failed; what
    // was read before a failure stays.
    bool ReadXml();
};

} // namespace qv::nfe
