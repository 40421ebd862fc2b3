/*
 * Fits the common issuing window to the NFC-e: a build refused by the settings stops there,
 * otherwise NfceIssue does it and its result is shown.
 */
#include "nfe/issuing/TfEnvioNfce.h"
#include "nfe/issuing/NfceBuild.h"
#include "nfe/issuing/NfceIssue.h"
#include "platform/ui/WindowRegistry.h"

namespace qv::nfe {

QV_REGISTER_WINDOW(TfEnvioNfce);

TfEnvioNfce::TfEnvioNfce(QWidget* parent) : IssuingWindow(false, parent) {
    setObjectName(QStringLiteral("fEnvioNfce"));
    setWindowTitle(QStringLiteral("Emissão de NFC-e"));
}

void TfEnvioNfce::btMontarClick() {
    if (refusedBySettings())
        return;
    showResult(NfceIssue::btMontarClick(connection(), QvNFe1, fields(), buildOptions()));
}

void TfEnvioNfce::rebuildNote() {
    // Emptied first, so the note built next does not join the previous one.
    QvNFe1.NotasFiscais.Clear();
    NfceBuild::BuildNfce(connection(), QvNFe1, fields(), buildOptions());
}

} // namespace qv::nfe
