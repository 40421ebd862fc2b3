#include "nfe/issuing/NfceIssue.h"
#include "nfe/issuing/NfceBuild.h"
#include "nfe/issuing/NoteDelivery.h"
#include "nfe/services/component/TQvNFe.h"

namespace qv::nfe {

IssueResult NfceIssue::btMontarClick(Connection& connection, TQvNFe& component,
                                     const IssuingFields& fields, const BuildOptions& options) {
    // Without the shop's CSC the note's QR code could never be verified.
    component.CheckNfceToken();
    NoteParts::integerOf(fields.edNota); // a number that is no number stops here
    TConfiguracoesNFe& settings = component.Configuracoes();
    settings.Geral().SetModeloDF(TqvModeloDF::moNFCe);
    settings.Geral().FormaEmissao = TqvTipoEmissao::teNormal;
    return NoteDelivery::issue(connection, component, fields, true, [&](const QString& number) {
        IssuingFields numbered = fields;
        numbered.edNota = number;
        component.NotasFiscais.Clear();
        NfceBuild::BuildNfce(connection, component, numbered, options);
    });
}

} // namespace qv::nfe
