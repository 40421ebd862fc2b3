/*
 * Runs a login dialog that has no buttons: leaving a field drives it. Leaving the name checks that
 * the user exists; leaving the password checks name and password together and closes the window.
 * The session's user changes only when both match. Escape in either field closes it as rejected.
 */
#include "app/TFrmWelcome.h"
#include "app/LoginCheck.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/ui/BorderIcons.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>

namespace qv {

QV_REGISTER_WINDOW(TFrmWelcome);

TFrmWelcome::TFrmWelcome(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmWelcome"));
    setWindowTitle(QStringLiteral("Logoff"));
    BorderIcons::removeFrom(this);
    EdUsuario = new QLineEdit(this);
    EdUsuario->setObjectName(QStringLiteral("EdUsuario"));
    EdUsuario->setToolTip(QStringLiteral("Digite o nome do usuário"));
    EdUsuario->setValidator(new UpperCaseValidator(EdUsuario));
    EdSenha = new QLineEdit(this);
    EdSenha->setObjectName(QStringLiteral("EdSenha"));
    EdSenha->setToolTip(QStringLiteral("Digite sua senha"));
    EdSenha->setEchoMode(QLineEdit::Password);
    // The limit comes from LoginCheck, so the field and the check share one length.
    EdSenha->setMaxLength(LoginCheck::kPasswordLength);
    EdSenha->setValidator(new UpperCaseValidator(EdSenha));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Usuário"), EdUsuario);
    form->addRow(QStringLiteral("Senha"), EdSenha);
    setFixedWidth(300);
    onExit(EdUsuario, [this] { EdUsuarioExit(); });
    onExit(EdSenha, [this] { EdSenhaExit(); });
    EdUsuario->setFocus();
}

// Other keys answer false without passing through FormBase's own handling.
bool TFrmWelcome::formKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape &&
        (focusWidget() == EdUsuario || focusWidget() == EdSenha)) {
        done(QDialog::Rejected);
        return true;
    }
    return false;
}

// An empty name may be left without a warning; an unknown one brings the focus back.
void TFrmWelcome::EdUsuarioExit() {
    const QString name = EdUsuario->text();
    if (name.isEmpty())
        return;
    if (!LoginCheck(*dm).findUser(name, false)) {
        dialogs::warn(QStringLiteral("Usuário não cadastrado"), QStringLiteral("Administrador"));
        EdUsuario->setFocus();
    }
}

void TFrmWelcome::EdSenhaExit() {
    const QString name = EdUsuario->text();
    const QString password = EdSenha->text();
    LoginCheck check(*dm);
    // With both fields empty there is no lookup and no warning. If either is filled, the name is
    // looked up again, because EdUsuarioExit lets an empty one through, and the password is
    // compared only for a user that was found.
    if ((!name.isEmpty() || !password.isEmpty()) && check.findUser(name, false)) {
        if (check.passwordMatches(name, password))
            session().logIn(name);
        else
            dialogs::warn(QStringLiteral("Acesso não permitido"));
    }
    done(QDialog::Accepted);
}

} // namespace qv
