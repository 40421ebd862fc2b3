#pragma once

#include "nfe/model/TGerador.h"
#include "nfe/model/TSignature.h"
#include "nfe/services/messages/TInfEvento.h"
#include "nfe/services/messages/TMessageCollection.h"
#include "nfe/services/messages/TRetInfEvento.h"

#include <QString>

namespace qv::nfe {

// One event of a request with its signature and the authority's answer.
class TInfEventoCollectionItem {
public:
    TInfEvento InfEvento;
    TSignature signature; // written when its URI is set
    TRetInfEvento RetInfEvento;
};

using TInfEventoCollection = TMessageCollection<TInfEventoCollectionItem>;

// Event request (envEvento) of a batch of events.
class TEventoNFe {
public:
    TGerador Gerador;
    int idLote = 0;
    TInfEventoCollection Evento;
    QString Versao; // the versao attributes and verEvento

    // The text goes to Gerador.ArquivoFormatoXML; true when no alert was
    // raised. Sets the Id of every event.
    bool WriteXml();
};

} // namespace qv::nfe
