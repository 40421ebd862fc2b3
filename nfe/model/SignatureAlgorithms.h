#pragma once

#include <QString>

namespace qv::nfe {

// Algorithm identifiers of XML-DSig signatures, as published by the W3C
// (XML-DSig, Canonical XML 1.0, RFC 4051 additional algorithms, XML Encryption).
namespace SignatureAlgorithms {
inline const QString kXmlDsigNamespace = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
inline const QString kCanonicalXml =
    QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
inline const QString kEnvelopedSignature =
    QStringLiteral("http://www.w3.org/2000/09/xmldsig#enveloped-signature");
inline const QString kRsaSha1 = QStringLiteral("http://www.w3.org/2000/09/xmldsig#rsa-sha1");
inline const QString kRsaSha256 =
    QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256");
inline const QString kRsaSha512 =
    QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#rsa-sha512");
inline const QString kSha1 = QStringLiteral("http://www.w3.org/2000/09/xmldsig#sha1");
inline const QString kSha256 = QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha256");
inline const QString kSha512 = QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha512");
} // namespace SignatureAlgorithms

} // namespace qv::nfe
