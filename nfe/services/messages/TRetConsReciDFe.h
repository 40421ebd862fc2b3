#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/TLeitor.h"
#include "nfe/services/messages/TMessageCollection.h"

#include <QDateTime>
#include <QString>

namespace qv::nfe {

// One authorisation protocol of a receipt answer.
class TProtDFeCollectionItem {
public:
    QString Id; // Id attribute of infProt
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    QString verAplic;
    QString chDFe; // the access key
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    QString XmlProt; // the protocol group exactly as received
    int cMsg = 0;
    QString xMsg;
};

using TProtDFeCollection = TMessageCollection<TProtDFeCollectionItem>;

// Answer of the receipt query (retConsReciNFe for the suffix "NFe").
class TRetConsReciDFe {
public:
    explicit TRetConsReciDFe(const QString& documentSuffix) : m_documentSuffix(documentSuffix) {}

    TLeitor Leitor; // the caller puts the answer into Leitor.Arquivo
    QString versao;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    QString verAplic;
    QString nRec;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    int cMsg = 0;
    QString xMsg;
    // Filled only by an answer with cStat 104 (batch processed); appended
    // to, never emptied: one record serves one answer.
    TProtDFeCollection ProtDFe;

    // False when the text holds no answer root or reading it failed; the
    // protocols read before a failure stay.
    bool ReadXml();

private:
    QString m_documentSuffix;
};

} // namespace qv::nfe
