#include "nfe/issuing/NfeIssue.h"
#include "nfe/issuing/NfeBuild.h"
#include "nfe/issuing/NoteDelivery.h"
#include "nfe/issuing/NoteOperations.h"
#include "nfe/model/AccessKey.h"
#include "nfe/services/component/TQvNFe.h"
#include "routines/AmountBounds.h"

namespace qv::nfe {

IssueResult NfeIssue::btMontarClick(Connection& connection, TQvNFe& component,
                                    const IssuingFields& fields, const BuildOptions& options) {
    if (fields.isReturn() && !CheckAccessKey(fields.edchaveNE)) {
        IssueResult refused;
        refused.message = keyRequired();
        return refused;
    }
    // A code that contradicts the note's purpose would be refused by the
    // authority: it stops here, before anything is held.
    if (const QString problem = cfopProblem(fields); !problem.isEmpty()) {
        IssueResult refused;
        refused.message = problem;
        return refused;
    }
    // Fields that are no numbers or dates stop here, before anything is held.
    NoteParts::integerOf(fields.edNota);
    NoteParts::dateOf(fields.edEmissao);
    ReadTypedNumber(QStringLiteral("Valor Nota"), fields.edValorNota);
    ReadTypedNumber(QStringLiteral("Valor Produtos"), fields.edValorProdutos);
    component.Configuracoes().Geral().SetModeloDF(TqvModeloDF::moNFe);
    return NoteDelivery::issue(connection, component, fields, false, [&](const QString& number) {
        IssuingFields numbered = fields;
        numbered.edNota = number;
        component.NotasFiscais.Clear();
        NfeBuild::BuildNfe(connection, component, numbered, options);
    });
}

QString NfeIssue::cfopProblem(const IssuingFields& fields) {
    return NoteOperations::purposeProblem(fields.edCfop, fields.returnPurpose());
}

} // namespace qv::nfe
