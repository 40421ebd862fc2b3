#pragma once

#include "nfe/model/TSSLDgst.h"

#include <QString>

namespace qv::nfe {

// Helpers of the signing back-ends.

// The empty Signature element on one line, to be filled by the signer.
// dgstSHA256 and dgstSHA512 choose the matching RSA and digest algorithms;
// every other digest kind gives RSA-SHA1 with SHA-1.
QString SignatureTemplate(const QString& referenceId, bool addX509Data,
                          const QString& extraStartTagText, TSSLDgst digest);

// The value of the attribute (default "Id") at or after "<" + element;
// empty when the element or the attribute is absent. Throws EQvDFeException when the value is not
// quoted.
QString ExtractSignatureUri(const QString& xml, const QString& elementName = QString(),
                            const QString& attributeName = QString());

// The element with an xmlns attribute (its own, or the given namespace) and
// the XML declaration in front; empty when the element is absent.
QString ExtractElementWithNamespace(const QString& xml, const QString& elementName,
                                    const QString& nameSpace);

// True when the text already holds a Signature element (any letter case).
bool HasSignature(const QString& xml);

} // namespace qv::nfe
