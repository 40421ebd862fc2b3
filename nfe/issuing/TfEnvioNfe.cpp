/*
 * Fits the common issuing window to the NF-e, adding the purpose of the note and the referenced
 * key that a return needs. Showing the window loads the prepared fields into the widgets, and
 * leaving the purpose field brings the key into line with it. Building refreshes the items and the
 * tax, passes the checks in turn, and only then calls NfeIssue.
 */
#include "nfe/issuing/TfEnvioNfe.h"
#include "nfe/issuing/NfeBuild.h"
#include "nfe/issuing/NfeIssue.h"
#include "platform/ui/WindowRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace qv::nfe {

QV_REGISTER_WINDOW(TfEnvioNfe);

TfEnvioNfe::TfEnvioNfe(QWidget* parent) : IssuingWindow(true, parent) {
    setObjectName(QStringLiteral("fEnvioNfe"));
    setWindowTitle(QStringLiteral("Emissão de NF-e"));
    edtDestCodCidade->setToolTip(QStringLiteral("Pressione F10 para consultar"));
    onExit(cbfinalidade, [this] { cbfinalidadeExit(); });
}

void TfEnvioNfe::FormShow() {
    IssuingFields f = fields();
    NfeBuild::FormShow(connection(), f);
    setRegime(f.rbCRT);
    cbfinalidade->setEditText(f.cbfinalidade);
    edchaveNE->setText(f.edchaveNE);
    showReturnKey(f.isReturn());
    // The tax of the note under the shop's regime.
    IssuingWindow::FormShow();
}

void TfEnvioNfe::cbfinalidadeExit() {
    const bool ret = fields().returnPurpose();
    if (!ret) {
        // A purpose that is not a return falls back to the plain sale, and the key is emptied
        // because its field is about to be hidden.
        cbfinalidade->setEditText(QStringLiteral("1-SAÍDA"));
        edchaveNE->clear();
    }
    showReturnKey(ret);
}

void TfEnvioNfe::showReturnKey(bool shown) {
    lbchaveNE->setText(NfeIssue::returnKeyCaption(fields()));
    lbchaveNE->setVisible(shown);
    edchaveNE->setVisible(shown);
}

void TfEnvioNfe::btMontarClick() {
    // The tax shown is the tax built now, should the document have changed
    // since it was shown.
    readItemsAgain();
    showTax();
    if (refusedBySettings() || refusedFields() || refusedVolumes())
        return;
    if (const QString problem = NfeIssue::cfopProblem(fields()); !problem.isEmpty()) {
        // The page holding the field comes forward first, since a field on a hidden page cannot
        // show the focus.
        pgConfig->setCurrentWidget(edCfop->parentWidget());
        refuse(edCfop, problem);
        return;
    }
    const QString keyRefusal = NfeIssue::returnKeyRefusal(connection(), fields());
    const IssueResult result =
        NfeIssue::btMontarClick(connection(), QvNFe1, fields(), buildOptions());
    // The result is matched by its message: only when it equals the key's own refusal, asked
    // before the build, does the focus go to the key.
    if (!keyRefusal.isEmpty() && result.message == keyRefusal)
        edchaveNE->setFocus();
    showResult(result);
}

void TfEnvioNfe::rebuildNote() {
    QvNFe1.NotasFiscais.Clear();
    NfeBuild::BuildNfe(connection(), QvNFe1, fields(), buildOptions());
}

} // namespace qv::nfe
