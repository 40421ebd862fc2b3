/*
 * Writes a receipt query whose version, namespace and root suffix are fixed at construction, so
 * the same class can serve more than one document suffix. WriteXml hands them with the field table
 * to WriteFlatMessage and returns its result.
 */
#include "nfe/services/messages/TConsReciDFe.h"

#include "nfe/services/messages/MessageFields.h"

namespace qv::nfe {

namespace {

using Field = TMessageField<TConsReciDFe>;

// nRec is held as a string, so the leading zeros of its 15 digits survive.
const Field kFields[] = {
    {"BP03", "tpAmb", fkText, 1, 1, 1, "Identificação do Ambiente",
     [](const TConsReciDFe& r) -> QVariant { return TpAmbToText(r.tpAmb); }},
    {"BP04", "nRec", fkDigits, 15, 15, 1, "Numero do recibo",
     [](const TConsReciDFe& r) -> QVariant { return r.nRec; }},
};

} // namespace

TConsReciDFe::TConsReciDFe(const QString& versao, const QString& namespaceAttribute,
                           const QString& documentSuffix)
    : m_versao(versao), m_namespaceAttribute(namespaceAttribute), m_documentSuffix(documentSuffix) {
}

bool TConsReciDFe::WriteXml() {
    return WriteFlatMessage(Gerador, *this, QStringLiteral("consReci") + m_documentSuffix,
                            m_namespaceAttribute, m_versao, kFields);
}

} // namespace qv::nfe
