#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/EventCodes.h"
#include "nfe/model/Fixed4.h"
#include "nfe/model/NFeCodes.h"
#include "nfe/services/messages/TMessageCollection.h"

#include <QDateTime>
#include <QString>

namespace qv::nfe {

// Recipient of a prior-issue contingency event (EPEC).
class TDestinatario {
public:
    QString UF;
    QString CNPJCPF;
    QString idEstrangeiro;
    QString IE;
};

// One item of a request for a longer storage period.
class TitemPedidoCollectionItem {
public:
    Fixed4 qtdeItem;
    int numItem = 0;
};

using TitemPedidoCollection = TMessageCollection<TitemPedidoCollectionItem>;

// Details of an event; each field serves the event types that write it.
class TDetEvento {
public:
    // A party allowed to download the note. The event keeps its own list,
    // apart from the document's list of the same name.
    class TautXMLCollectionItem {
    public:
        QString CNPJCPF;
    };
    using TautXMLCollection = TMessageCollection<TautXMLCollectionItem>;

    QString versao;     // kept; the writer writes the request's version
    QString descEvento; // as read back; the writer writes the type's description
    QString xCorrecao;
    QString nProt;
    QString xJust;
    int cOrgaoAutor = 0;
    TqvTpAutor tpAutor = TqvTpAutor::taEmpresaEmitente;
    QString verAplic;
    QDateTime dhEmi;
    TqvTpNF tpNF = TqvTpNF::tnEntrada;
    QString IE;
    TDestinatario dest;
    Fixed4 vNF;
    Fixed4 vICMS;
    Fixed4 vST;
    TitemPedidoCollection itemPedido;
    QString idPedidoCancelado;
    QString chNFeRef;
    QDateTime dhEntrega;
    QString nDoc;
    QString xNome;
    double latGPS = 0;
    double longGPS = 0;
    QString hashComprovante;
    QDateTime dhHashComprovante;
    QString nProtEvento;
    TautXMLCollection autXML;
    TqvTpAutorizacao tpAutorizacao = TqvTpAutorizacao::atNaoPermite;

    // Condition of use of a correction letter. Assigning a blank value
    // stores the standard condition text instead.
    const QString& xCondUso() const { return m_xCondUso; }
    void SetxCondUso(const QString& value);

private:
    QString m_xCondUso;
};

// The common part of an event.
class TInfEvento {
public:
    QString Id; // set by the writer
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    QString CNPJ;   // author's CNPJ or CPF; only its digits are written
    int cOrgao = 0; // 0: taken from the access key
    QString chNFe;
    QDateTime dhEvento; // local date and time
    TqvTpEvento tpEvento = TqvTpEvento::teNaoMapeado;
    int nSeqEvento = 0;
    QString VersaoEvento; // verEvento as read back
    TDetEvento detEvento;

    // cOrgao, or the state code of the key when cOrgao is 0.
    int OrgaoCode() const;
    // Six-digit code of tpEvento; empty when it has none.
    QString EventTypeCode() const;
    // Description of tpEvento written in descEvento; empty for the types
    // that have none.
    QString EventTypeText() const;
};

} // namespace qv::nfe
