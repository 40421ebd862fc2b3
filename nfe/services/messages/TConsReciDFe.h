#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/TGerador.h"

#include <QString>

namespace qv::nfe {

// Request of the receipt query (consReciNFe for the suffix "NFe").
class TConsReciDFe {
public:
    TConsReciDFe(const QString& versao, const QString& namespaceAttribute,
                 const QString& documentSuffix);

    TGerador Gerador;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    QString nRec;

    // The text goes to Gerador.ArquivoFormatoXML; true when no alert was raised.
    bool WriteXml();

private:
    QString m_versao;
    QString m_namespaceAttribute;
    QString m_documentSuffix;
};

} // namespace qv::nfe
