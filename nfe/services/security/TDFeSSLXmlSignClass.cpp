/*
 * Reports signing, schema validation and signature checking as unavailable, by raising with the
 * class name, until a variant overrides them. The one working piece is DigestFromSignatureMethod,
 * a static text search that needs no parsed document and that variants can use to choose the
 * digest when checking a signature.
 */
#include "nfe/services/security/TDFeSSLXmlSignClass.h"

#include "nfe/model/EQvDFeException.h"
#include "nfe/model/SignatureAlgorithms.h"

namespace qv::nfe {

TDFeSSLXmlSignClass::TDFeSSLXmlSignClass(TDFeSSL& owner) : owner_(owner) {}

TDFeSSLXmlSignClass::~TDFeSSLXmlSignClass() = default;

QString TDFeSSLXmlSignClass::Assinar(const QString&, const QString&, const QString&, const QString&,
                                     const QString&, const QString&, const QString&) {
    throw EQvDFeException(ClassName() + QStringLiteral(".Assinar, não implementado"));
}

bool TDFeSSLXmlSignClass::Validar(const QString&, const QString&, QString& message) {
    message.clear();
    throw EQvDFeException(QStringLiteral("\"Validar\" não suportado em: ") + ClassName());
}

bool TDFeSSLXmlSignClass::ValidarAssinatura(const QString&, QString&, const QString&,
                                            const QString&, const QString&, const QString&,
                                            const QString&) {
    throw EQvDFeException(QStringLiteral("\"ValidarAssinatura\" não suportado em: ") + ClassName());
}

TSSLDgst TDFeSSLXmlSignClass::DigestFromSignatureMethod(const QString& signedXml) {
    // The algorithm's name after its namespace: XML-DSig's first, then the
    // additional algorithms of RFC 4051.
    const auto valueAfter = [&signedXml](const QString& nameSpace) {
        // The match is literal: Algorithm must follow SignatureMethod after one space and use
        // double quotes. The first occurrence in the text counts, so pass the signature's own text
        // if a document may hold several.
        const QString start = QStringLiteral("SignatureMethod Algorithm=\"") + nameSpace;
        const int at = signedXml.indexOf(start);
        if (at < 0)
            return QString();
        const int from = at + int(start.size());
        const int end = signedXml.indexOf(QLatin1Char('"'), from);
        // A value ending in "#rsa-sha256" under the searched namespace gives "rsa-sha256". A
        // missing closing quote counts as not found.
        return end < 0 ? QString() : signedXml.mid(from, end - from);
    };
    QString value = valueAfter(SignatureAlgorithms::kXmlDsigNamespace);
    if (value.isEmpty())
        value = valueAfter(QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#"));
    // Lower-casing lets "RSA-SHA1" pass as "rsa-sha1".
    value = value.toLower();
    if (value.isEmpty())
        throw EQvDFeException(
            QStringLiteral("Não foi possivel recuperar o \"Digest Algorithm\" do XML"));
    if (value == QLatin1String("rsa-sha1"))
        return dgstSHA1;
    if (value == QLatin1String("rsa-sha256"))
        return dgstSHA256;
    if (value == QLatin1String("rsa-sha512"))
        return dgstSHA512;
    throw EQvDFeException(QStringLiteral("Digest Algorithm, \"") + value +
                          QStringLiteral("\" não suportado"));
}

} // namespace qv::nfe
