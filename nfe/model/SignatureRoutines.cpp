/*
 * Text helpers for XML signatures that work by string search and concatenation, without an XML
 * parser. The Id that ExtractSignatureUri finds can go to SignatureTemplate, which leaves the
 * digest, signature and certificate values empty for the signer. The other two cut one element out
 * of a text together with its namespace and look for an existing signature.
 */
#include "nfe/model/SignatureRoutines.h"

#include "nfe/model/EQvDFeException.h"
#include "nfe/model/SignatureAlgorithms.h"

namespace qv::nfe {

using namespace SignatureAlgorithms;

QString SignatureTemplate(const QString& referenceId, bool addX509Data,
                          const QString& extraStartTagText, TSSLDgst digest) {
    QString signatureMethod = kRsaSha1;
    QString digestMethod = kSha1;
    if (digest == dgstSHA256) {
        signatureMethod = kRsaSha256;
        digestMethod = kSha256;
    } else if (digest == dgstSHA512) {
        signatureMethod = kRsaSha512;
        digestMethod = kSha512;
    }
    // An Id "NFe1" gives the URI "#NFe1", the element with that Id; an empty one gives an empty
    // URI, which in XML-DSig means the whole document.
    const QString uri = referenceId.isEmpty() ? QString() : QLatin1Char('#') + referenceId;
    const auto algorithm = [](const QString& element, const QString& id) {
        return QLatin1Char('<') + element + QStringLiteral(" Algorithm=\"") + id +
               QStringLiteral("\" />");
    };

    // The extra text goes in as it is, right behind the closing quote of xmlns, so a further
    // attribute has to bring its own leading space.
    QString xml = QStringLiteral("<Signature xmlns=\"") + kXmlDsigNamespace + QLatin1Char('"') +
                  extraStartTagText + QLatin1Char('>');
    xml += QStringLiteral("<SignedInfo>");
    xml += algorithm(QStringLiteral("CanonicalizationMethod"), kCanonicalXml);
    xml += algorithm(QStringLiteral("SignatureMethod"), signatureMethod);
    xml += QStringLiteral("<Reference URI=\"") + uri + QStringLiteral("\">");
    xml += QStringLiteral("<Transforms>");
    // The order counts: the first transform takes the Signature itself out of the digested
    // content, so filling in its values later does not change the digest; the second puts the rest
    // into canonical form.
    xml += algorithm(QStringLiteral("Transform"), kEnvelopedSignature);
    xml += algorithm(QStringLiteral("Transform"), kCanonicalXml);
    xml += QStringLiteral("</Transforms>");
    xml += algorithm(QStringLiteral("DigestMethod"), digestMethod);
    xml += QStringLiteral("<DigestValue></DigestValue>");
    xml += QStringLiteral("</Reference></SignedInfo>");
    xml += QStringLiteral("<SignatureValue></SignatureValue>");
    xml += QStringLiteral("<KeyInfo>");
    if (addX509Data)
        xml += QStringLiteral("<X509Data><X509Certificate></X509Certificate></X509Data>");
    xml += QStringLiteral("</KeyInfo></Signature>");
    return xml;
}

QString ExtractSignatureUri(const QString& xml, const QString& elementName,
                            const QString& attributeName) {
    const QString attribute = attributeName.isEmpty() ? QStringLiteral("Id") : attributeName;
    int from = 0;
    if (!elementName.isEmpty()) {
        // Without the element there is nothing to reference: the Id of some
        // other element would have the wrong part of the text signed.
        from = xml.indexOf(QLatin1Char('<') + elementName);
        if (from < 0)
            return QString();
    }
    const int at = xml.indexOf(attribute + QLatin1Char('='), from);
    if (at < 0)
        return QString();
    // The offset 2 reaches the equals sign of "Id="; with a longer name it lands inside the name,
    // which holds no quote either, so the same quote is found.
    const int open = xml.indexOf(QLatin1Char('"'), at + 2);
    if (open < 0)
        throw EQvDFeException(QStringLiteral("Não encontrei inicio do URI: aspas inicial"));
    const int close = xml.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        throw EQvDFeException(QStringLiteral("Não encontrei inicio do URI: aspas final"));
    // The value comes without "#", which SignatureTemplate adds. An empty value looks the same to
    // the caller as a missing attribute.
    return xml.mid(open + 1, close - open - 1);
}

QString ExtractElementWithNamespace(const QString& xml, const QString& elementName,
                                    const QString& nameSpace) {
    QString declaration;
    const int declStart = xml.indexOf(QLatin1String("<?"));
    if (declStart >= 0) {
        const int declEnd = xml.indexOf(QLatin1String("?>"), declStart);
        if (declEnd >= 0)
            declaration = xml.mid(declStart, declEnd + 2 - declStart);
    }

    const QString closing = QStringLiteral("</") + elementName + QLatin1Char('>');
    QString result;
    const QString withNamespace = QLatin1Char('<') + elementName + QStringLiteral(" xmlns");
    const int nsAt = xml.indexOf(withNamespace);
    const int nsEnd = nsAt >= 0 ? xml.indexOf(closing, nsAt) : -1;
    // An element whose name is directly followed by xmlns keeps its own namespace and is copied
    // unchanged.
    if (nsAt >= 0 && nsEnd >= 0) {
        result = xml.mid(nsAt, nsEnd - nsAt) + closing;
    } else {
        const QString opening = QLatin1Char('<') + elementName + QLatin1Char('>');
        const int at = xml.indexOf(opening, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            const int contentStart = at + int(opening.size());
            int end = xml.indexOf(closing, contentStart, Qt::CaseInsensitive);
            if (end < 0)
                end = int(xml.size());
            // Both tags are written anew in the spelling of elementName, as the search ignored
            // letter case. When the closing tag is missing, the content runs to the end of the
            // text.
            result = QLatin1Char('<') + elementName + QStringLiteral(" xmlns=\"") + nameSpace +
                     QStringLiteral("\">") + xml.mid(contentStart, end - contentStart) + closing;
        }
    }
    return result.isEmpty() ? QString() : declaration + result;
}

bool HasSignature(const QString& xml) {
    return xml.contains(QLatin1String("<signature"), Qt::CaseInsensitive);
}

} // namespace qv::nfe
