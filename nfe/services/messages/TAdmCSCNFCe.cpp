/*
 * Builds the text of an admCscNFCe request from the record's fields. WriteXml opens the root,
 * writes the table of common fields, adds a dadosCsc group from a second table for one operation,
 * and closes the root. The alerts collected in Gerador along the way decide the result.
 */
#include "nfe/services/messages/TAdmCSCNFCe.h"

#include "nfe/model/TextRoutines.h"
#include "nfe/services/messages/MessageFields.h"

namespace qv::nfe {

namespace {

using Field = TMessageField<TAdmCSCNFCe>;

const Field kFields[] = {
    {"AP03", "tpAmb", fkText, 1, 1, 1, "Identificação do Ambiente",
     [](const TAdmCSCNFCe& r) -> QVariant { return TpAmbToText(r.tpAmb); }},
    {"AP04", "indOp", fkText, 1, 1, 1, "Indicador de Operação",
     [](const TAdmCSCNFCe& r) -> QVariant { return IndOpToText(r.indOp); }},
    {"AP05", "raizCNPJ", fkText, 8, 8, 1, "Raiz do CNPJ",
     [](const TAdmCSCNFCe& r) -> QVariant { return r.raizCNPJ; }},
};

// Kept apart from kFields because these two sit inside their own dadosCsc group. idCsc is a number
// in the record but six characters in the text: 1 becomes "000001".
const Field kCodeFields[] = {
    {"AP07", "idCsc", fkText, 6, 6, 1, "Identificador do CSC",
     [](const TAdmCSCNFCe& r) -> QVariant { return FillLeft(QString::number(r.idCsc), 6); }},
    {"AP08", "codigoCsc", fkText, 16, 16, 1, "Código do CSC",
     [](const TAdmCSCNFCe& r) -> QVariant { return r.codigoCsc; }},
};

} // namespace

bool TAdmCSCNFCe::WriteXml() {
    OpenMessageRoot(Gerador, QStringLiteral("admCscNFCe"), NFeNamespaceAttribute(), Versao);
    WriteMessageFields(Gerador, *this, kFields);
    if (indOp == TqvIndOp::ioRevogaCSC) {
        Gerador.WriteGroup(QStringLiteral("dadosCsc"));
        WriteMessageFields(Gerador, *this, kCodeFields);
        Gerador.WriteGroup(QStringLiteral("/dadosCsc"));
    }
    Gerador.WriteGroup(QStringLiteral("/admCscNFCe"));
    return Gerador.ListaDeAlertas.isEmpty();
}

} // namespace qv::nfe
