/*
 * Writes the XML-DSig Signature element from values supplied by the caller: nothing here hashes or
 * signs, and the digest, signature and certificate are taken from the fields as they stand.
 * WriteXml resets its own Gerador, then emits SignedInfo, SignatureValue and KeyInfo in the order
 * the standard fixes. The fields must therefore be filled, directly or through Assign, before
 * WriteXml is called.
 */
#include "nfe/model/TSignature.h"

#include "nfe/model/SignatureAlgorithms.h"

namespace qv::nfe {

using namespace SignatureAlgorithms;

// Leaves Gerador alone: the target keeps its own options, text and alerts, and needs a WriteXml
// call to turn the copied values into XML.
void TSignature::Assign(const TSignature& source) {
    URI = source.URI;
    DigestValue = source.DigestValue;
    SignatureValue = source.SignatureValue;
    X509Certificate = source.X509Certificate;
}

bool TSignature::WriteXml() {
    // Shared by the indent exceptions and the element written below, so that a change of algorithm
    // reaches both.
    const QString canonicalTransform =
        QStringLiteral("Transform Algorithm=\"") + kCanonicalXml + QLatin1Char('"');

    // The signature's own writer starts each element afresh: an alert of an
    // earlier writing must not make this one report a failure.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    Gerador.Opcoes.TagVaziaNoFormatoResumido = false;
    Gerador.IndentExceptions = QStringLiteral("|Reference URI|SignatureMethod|") +
                               canonicalTransform + QStringLiteral("|/Transforms|/Reference|");

    Gerador.WriteGroup(QStringLiteral("Signature xmlns=\"") + kXmlDsigNamespace + QLatin1Char('"'),
                       QStringLiteral("XS01"));
    Gerador.WriteGroup(QStringLiteral("SignedInfo"), QStringLiteral("XS02"));
    Gerador.WriteGroup(QStringLiteral("CanonicalizationMethod Algorithm=\"") + kCanonicalXml +
                           QStringLiteral("\"/"),
                       QStringLiteral("XS03"));
    Gerador.WriteGroup(QStringLiteral("SignatureMethod Algorithm=\"") + kRsaSha1 +
                           QStringLiteral("\"/"),
                       QStringLiteral("XS05"));
    Gerador.WriteGroup(QStringLiteral("Reference URI=\"") + URI + QLatin1Char('"'),
                       QStringLiteral("XS07"));
    Gerador.WriteGroup(QStringLiteral("Transforms"), QStringLiteral("XS10"));
    // Transforms apply in the order written: the enveloped one first takes the Signature element
    // out of the signed content, then canonicalisation turns the rest into the bytes that are
    // digested. The order must match the one used when DigestValue was computed.
    Gerador.WriteGroup(QStringLiteral("Transform Algorithm=\"") + kEnvelopedSignature +
                           QStringLiteral("\"/"),
                       QStringLiteral("SX12"));
    Gerador.WriteGroup(canonicalTransform + QLatin1Char('/'), QStringLiteral("SX12"));
    Gerador.WriteGroup(QStringLiteral("/Transforms"));
    Gerador.WriteGroup(QStringLiteral("DigestMethod Algorithm=\"") + kSha1 + QStringLiteral("\"/"),
                       QStringLiteral("XS15"));
    Gerador.WriteField(fkText, QStringLiteral("XS17"), QStringLiteral("DigestValue"), 0, 999, 1,
                       DigestValue, QStringLiteral("Digest Value"), false);
    Gerador.WriteGroup(QStringLiteral("/Reference"));
    Gerador.WriteGroup(QStringLiteral("/SignedInfo"));
    Gerador.WriteField(fkText, QStringLiteral("XS18"), QStringLiteral("SignatureValue"), 0, 999, 1,
                       SignatureValue, QStringLiteral("Signature Value"), false);
    Gerador.WriteGroup(QStringLiteral("KeyInfo"), QStringLiteral("XS19"));
    Gerador.WriteGroup(QStringLiteral("X509Data"), QStringLiteral("XS20"));
    Gerador.WriteField(fkText, QStringLiteral("XS21"), QStringLiteral("X509Certificate"), 0, 999, 1,
                       X509Certificate, QStringLiteral("X509 Certificate"), false);
    Gerador.WriteGroup(QStringLiteral("/X509Data"));
    Gerador.WriteGroup(QStringLiteral("/KeyInfo"));
    Gerador.WriteGroup(QStringLiteral("/Signature"));

    // The list was emptied at the start, so it holds only this call's alerts; on false the text
    // already written stays in Gerador.ArquivoFormatoXML.
    return Gerador.ListaDeAlertas.isEmpty();
}

} // namespace qv::nfe
