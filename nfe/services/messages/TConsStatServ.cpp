/*
 * Writes a service-status request as a flat message. The constructor fixes the version, the
 * namespace, the root suffix and whether the state code is sent; the caller then sets tpAmb and
 * cUF, and WriteXml runs the field table through WriteFlatMessage.
 */
#include "nfe/services/messages/TConsStatServ.h"

#include "nfe/services/messages/MessageFields.h"

namespace qv::nfe {

namespace {

using Field = TMessageField<TConsStatServ>;

// The last function of the cUF row decides whether that row is written. It asks WritesCUF()
// because the table stands outside the class and cannot reach the private flag.
const Field kFields[] = {
    {"FP03", "tpAmb", fkText, 1, 1, 1, "Identificação do Ambiente",
     [](const TConsStatServ& r) -> QVariant { return TpAmbToText(r.tpAmb); }},
    {"FP04", "cUF", fkInteger, 2, 2, 1, "Código do UF (Unidade da Federação)",
     [](const TConsStatServ& r) -> QVariant { return r.cUF; },
     [](const TConsStatServ& r) { return r.WritesCUF(); }},
    {"FP05", "xServ", fkText, 6, 6, 1, "Descrição do serviço",
     [](const TConsStatServ&) -> QVariant { return QStringLiteral("STATUS"); }},
};

} // namespace

TConsStatServ::TConsStatServ(const QString& versao, const QString& namespaceAttribute,
                             const QString& rootSuffix, bool writeCUF)
    : m_versao(versao), m_namespaceAttribute(namespaceAttribute), m_rootSuffix(rootSuffix),
      m_writeCUF(writeCUF) {}

bool TConsStatServ::WriteXml() {
    return WriteFlatMessage(Gerador, *this, QStringLiteral("consStatServ") + m_rootSuffix,
                            m_namespaceAttribute, m_versao, kFields);
}

} // namespace qv::nfe
