#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/TGerador.h"

#include <QDateTime>
#include <QString>

namespace qv::nfe {

// Builds the processed document of an authorised NF-e: "nfeProc" holding the
// signed NFe element and the authority's protocol "protNFe". The note and the
// protocol come from NfeXml / ProtocolXml when given, else from the files:
// the signed note plus a batch-result answer or a protocol-query answer, or
// the protocol fields below.
class TProcNFe {
public:
    TGerador Gerador; // the result is Gerador.ArquivoFormatoXML, problems Gerador.ListaDeAlertas

    QString NfeFilePath;     // signed NF-e
    QString ReceiptFilePath; // batch-result answer with protNFe groups
    QString StatusFilePath;  // protocol-query answer with infProt or infCanc

    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    QString verAplic;
    QString chNFe;
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    QString versao;
    int cMsg = 0;
    QString xMsg;

    QString NfeXml;      // empty until given or loaded
    QString ProtocolXml; // empty until given or built

    // True when the processed document was written (no alert left).
    bool BuildXml();

private:
    // Each gives the protocol text, or empty (with an alert) when none pairs with the note.
    QString ReadReceiptFile();
    QString ReadStatusFile();
    QString ProtocolFromFields() const;
};

// "<tag>" + the text between the first "<tag>" and the next "</tag>" + "</tag>";
// empty content when the tag is absent.
QString CopyTagElement(const QString& tag, const QString& text);

} // namespace qv::nfe
