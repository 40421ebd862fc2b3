#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/EventCodes.h"
#include "nfe/model/TLeitor.h"
#include "nfe/services/messages/TMessageCollection.h"

#include <QString>

namespace qv::nfe {

// One security code returned by the administration service.
class TRetdadosCscCollectionItem {
public:
    int idCsc = 0;
    QString codigoCsc;
};

using TRetdadosCscCollection = TMessageCollection<TRetdadosCscCollectionItem>;

// Answer of the NFC-e security-code administration (retAdmCscNFCe).
class TRetAdmCSCNFCe {
public:
    TLeitor Leitor; // the caller puts the answer into Leitor.Arquivo
    QString versao;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    TqvIndOp indOp = TqvIndOp::ioConsultaCSC;
    int cStat = 0;
    QString xMotivo;
    // The codes; a successful read leaves at least one (empty) item.
    TRetdadosCscCollection dadosCsc;

    // False when the text holds no answer root or reading it failed.
    bool ReadXml();
};

} // namespace qv::nfe
