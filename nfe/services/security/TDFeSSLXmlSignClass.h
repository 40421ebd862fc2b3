#pragma once

#include "nfe/model/TSSLDgst.h"

#include <QString>

namespace qv::nfe {

class TDFeSSL;

// The XML signer of the security façade: signs an element with an enveloped
// XML-DSig signature, validates a text against an XSD file, and checks a
// signature. This base performs nothing and reports each operation.
class TDFeSSLXmlSignClass {
public:
    explicit TDFeSSLXmlSignClass(TDFeSSL& owner);
    virtual ~TDFeSSLXmlSignClass();
    TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass&) = delete;
    TDFeSSLXmlSignClass& operator=(const TDFeSSLXmlSignClass&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TDFeSSLXmlSignClass"); }

    virtual QString Assinar(const QString& xml, const QString& docElement,
                            const QString& infElement, const QString& signatureNode,
                            const QString& selectionNamespaces, const QString& idSignature,
                            const QString& idAttributeName);
    virtual bool Validar(const QString& xml, const QString& schemaPath, QString& message);
    virtual bool ValidarAssinatura(const QString& xml, QString& message, const QString& infElement,
                                   const QString& signatureNode, const QString& selectionNamespaces,
                                   const QString& idSignature, const QString& idAttributeName);

    // The digest named by the SignatureMethod of a signed text (RSA-SHA1,
    // RSA-SHA256 or RSA-SHA512); raises for none or another.
    static TSSLDgst DigestFromSignatureMethod(const QString& signedXml);

protected:
    TDFeSSL& owner_;
};

} // namespace qv::nfe
