/*
 * Writes a ConsCad request: a fixed service name, the state and one taxpayer identification inside
 * infCons. The field table covers IE, while WriteXml writes CNPJ and CPF by hand, so the rule that
 * only one of the three appears is split between the two places.
 */
#include "nfe/services/messages/TConsCad.h"

#include "nfe/services/messages/MessageFields.h"

namespace qv::nfe {

namespace {

using Field = TMessageField<TConsCad>;

const Field kFields[] = {
    {"GP04", "xServ", fkText, 8, 8, 1, "Descrição do serviço",
     [](const TConsCad&) -> QVariant { return QStringLiteral("CONS-CAD"); }},
    {"GP05", "UF", fkText, 2, 2, 1, "Sigla da UF",
     [](const TConsCad& r) -> QVariant { return r.UF; }},
    {"GP06", "IE", fkText, 2, 14, 1, "Inscrição Estadual",
     [](const TConsCad& r) -> QVariant { return r.IE; },
     [](const TConsCad& r) { return !r.IE.isEmpty(); }},
};

} // namespace

bool TConsCad::WriteXml() {
    OpenMessageRoot(Gerador, QStringLiteral("ConsCad"), NFeNamespaceAttribute(), Versao);
    Gerador.WriteGroup(QStringLiteral("infCons"));
    // Writes IE when it is set; the tests below repeat that condition in reverse, so both must
    // change together. With IE empty and both CNPJ and CPF set, only CNPJ is written.
    WriteMessageFields(Gerador, *this, kFields);
    // The element follows the number of digits, not the property that held them.
    if (IE.isEmpty() && !CNPJ.isEmpty())
        Gerador.WriteCnpjCpf(QStringLiteral("GP07"), QStringLiteral("CNPJ"), CNPJ, true, true);
    else if (IE.isEmpty() && !CPF.isEmpty())
        Gerador.WriteCnpjCpf(QStringLiteral("GP08"), QStringLiteral("CPF"), CPF, true, true);
    Gerador.WriteGroup(QStringLiteral("/infCons"));
    Gerador.WriteGroup(QStringLiteral("/ConsCad"));
    return Gerador.ListaDeAlertas.isEmpty();
}

} // namespace qv::nfe
