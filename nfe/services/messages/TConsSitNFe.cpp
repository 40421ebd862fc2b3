/*
 * Writes a consSitNFe request asking about one note by its access key; the root has no nested
 * groups, so WriteXml passes the whole field table to WriteFlatMessage.
 */
#include "nfe/services/messages/TConsSitNFe.h"

#include "nfe/services/messages/MessageFields.h"

namespace qv::nfe {

namespace {

using Field = TMessageField<TConsSitNFe>;

// The getter of xServ ignores the record because the value is a constant; its length limits of 9
// match "CONSULTAR".
const Field kFields[] = {
    {"EP03", "tpAmb", fkText, 1, 1, 1, "Identificação do Ambiente",
     [](const TConsSitNFe& r) -> QVariant { return TpAmbToText(r.tpAmb); }},
    {"EP04", "xServ", fkText, 9, 9, 1, "Descrição do serviço",
     [](const TConsSitNFe&) -> QVariant { return QStringLiteral("CONSULTAR"); }},
    {"EP05", "chNFe", fkDigits, 44, 44, 1, "Chave da NFe",
     [](const TConsSitNFe& r) -> QVariant { return r.chNFe; }},
};

} // namespace

bool TConsSitNFe::WriteXml() {
    return WriteFlatMessage(Gerador, *this, QStringLiteral("consSitNFe"), NFeNamespaceAttribute(),
                            Versao, kFields);
}

} // namespace qv::nfe
