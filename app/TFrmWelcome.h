#pragma once
#include "platform/ui/FormBase.h"

class QLineEdit;

namespace qv {

// The user switch: checks a second user's name and password while the
// program runs (a manager approving a discount at the cashier). On success
// the typed name becomes the session's user; restoring the previous one is
// the caller's task. The caller sets the caption.
class TFrmWelcome : public FormBase {
    Q_OBJECT
public:
    explicit TFrmWelcome(QWidget* parent = nullptr);

    QLineEdit* EdUsuario = nullptr;
    QLineEdit* EdSenha = nullptr;

public slots:
    void EdUsuarioExit();
    void EdSenhaExit();

protected:
    bool formKeyPress(QKeyEvent* event) override;
};

} // namespace qv
