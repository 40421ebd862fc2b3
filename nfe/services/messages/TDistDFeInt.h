#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/TGerador.h"

#include <QString>

namespace qv::nfe {

// Request of the document distribution (distDFeInt), in one of three
// forms: one NSU, one access key, or every document after the last NSU
// received (the first of NSU and chDFe that is set decides).
class TDistDFeInt {
public:
    // messageGroupTag wraps the request when not empty; keyGroupTag and
    // keyTag name the key form's group and element; cUFAutor is written
    // only when writeCUFAutor is set (and then only when not 0).
    TDistDFeInt(const QString& versao, const QString& namespaceAttribute,
                const QString& messageGroupTag, const QString& keyGroupTag, const QString& keyTag,
                bool writeCUFAutor);

    TGerador Gerador;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taProducao;
    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString chDFe;

    // The text goes to Gerador.ArquivoFormatoXML; true when no alert was raised.
    bool WriteXml();

    bool WritesCUFAutor() const { return m_writeCUFAutor; }

private:
    QString m_versao;
    QString m_namespaceAttribute;
    QString m_messageGroupTag;
    QString m_keyGroupTag;
    QString m_keyTag;
    bool m_writeCUFAutor;
};

// An NSU as the request writes it: its value as a 32-bit integer (0 when
// the text is not one) in 15 digits, zero-filled.
QString NsuText(const QString& nsu);

} // namespace qv::nfe
