#pragma once

#include "nfe/model/TGerador.h"

#include <QString>

namespace qv::nfe {

// The XML-DSig values of a signed document, able to write the whole
// enveloped Signature element (RSA-SHA1, Canonical XML 1.0) with its own
// field writer.
class TSignature {
public:
    TGerador Gerador;        // its own writer
    QString URI;             // "#" followed by the signed element's Id
    QString DigestValue;     // Base64
    QString SignatureValue;  // Base64
    QString X509Certificate; // Base64

    // Copies URI, DigestValue, SignatureValue and X509Certificate.
    void Assign(const TSignature& source);

    // Writes the element into Gerador.ArquivoFormatoXML (text and alerts
    // cleared first); true when this writing recorded no alert.
    bool WriteXml();
};

} // namespace qv::nfe
