#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/TLeitor.h"
#include "nfe/model/TSignature.h"
#include "nfe/services/messages/TInfEvento.h"
#include "nfe/services/messages/TMessageCollection.h"
#include "nfe/services/messages/TRetInfEvento.h"

#include <QString>

namespace qv::nfe {

class TRetInfEventoCollectionItem {
public:
    TRetInfEvento RetInfEvento;
};

using TRetInfEventoCollection = TMessageCollection<TRetInfEventoCollectionItem>;

// Reads the authority's answer to an event request (retEnvEvento or one
// retEvento) and, in the same pass, the event request the text holds, as a
// processed-event file (procEventoNFe) does.
class TRetEventoNFe {
public:
    int idLote = 0;
    QString versao;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    QString verAplic;
    TLeitor Leitor; // the caller puts the text into Leitor.Arquivo
    int cStat = 0;
    int cOrgao = 0;
    QString xMotivo;
    TRetInfEventoCollection retEvento; // one item per answered event; appended to
    TInfEvento InfEvento;              // the event request found in the text
    TSignature signature;              // the request's signature values
    QString Xml;                       // the text read, as the caller keeps it

    // True when an event request or an answer was read; false when the
    // text holds neither or reading failed (what was read before stays).
    bool ReadXml();

private:
    bool ReadRequest();
    bool ReadAnswer();
};

// verEvento as a number with two decimals, written with "." and no
// trailing zeros: "1.00" gives "1", "1.10" gives "1.1".
QString EventVersionText(double version);

} // namespace qv::nfe
