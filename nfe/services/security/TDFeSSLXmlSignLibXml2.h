#pragma once

#include "nfe/services/security/TDFeSSLXmlSignClass.h"

namespace qv::nfe {

// XML signer on libxml2: an enveloped XML-DSig signature (Canonical XML
// 1.0, RSA with the façade's digest) placed as the last child of the
// document element, its digest and signature computed through the façade's
// certificate back-end; XSD validation; and the check of a signature.
//
// Documents are parsed without network access and without loading external
// entities or DTDs. Each schema file is parsed once per process.
class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass {
public:
    explicit TDFeSSLXmlSignLibXml2(TDFeSSL& owner);

    QString ClassName() const override { return QStringLiteral("TDFeSSLXmlSignLibXml2"); }

    QString Assinar(const QString& xml, const QString& docElement, const QString& infElement,
                    const QString& signatureNode, const QString& selectionNamespaces,
                    const QString& idSignature, const QString& idAttributeName) override;
    bool Validar(const QString& xml, const QString& schemaPath, QString& message) override;
    bool ValidarAssinatura(const QString& xml, QString& message, const QString& infElement,
                           const QString& signatureNode, const QString& selectionNamespaces,
                           const QString& idSignature, const QString& idAttributeName) override;

    // The signature element sought is always XML-DSig's "Signature".
    static void SignatureNodeDefaults(QString& nodeName, QString& nameSpace);
};

} // namespace qv::nfe
