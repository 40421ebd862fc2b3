#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/TGerador.h"

#include <QString>

namespace qv::nfe {

// Request of the service-status query (consStatServ).
class TConsStatServ {
public:
    // The root carries namespaceAttribute and versao; rootSuffix is joined
    // to the root's name; cUF is written only when writeCUF is set.
    TConsStatServ(const QString& versao, const QString& namespaceAttribute,
                  const QString& rootSuffix, bool writeCUF);

    TGerador Gerador;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    int cUF = 0;

    // The text goes to Gerador.ArquivoFormatoXML; true when no alert was raised.
    bool WriteXml();

    bool WritesCUF() const { return m_writeCUF; }

private:
    QString m_versao;
    QString m_namespaceAttribute;
    QString m_rootSuffix;
    bool m_writeCUF;
};

} // namespace qv::nfe
