/*
 * Asks for user name and password without any button: leaving a field is what checks it. A name is
 * looked up as soon as its field is left, and leaving the password field either logs the user into
 * the session, sends him back to a field, or ends the program when both are empty. Closing the
 * window by other means is blocked, so the two flags set before done() tell the caller which way
 * it ended.
 */
#include "app/TFrmBemVindo.h"
#include "app/LoginCheck.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/ui/BorderIcons.h"
#include "platform/ui/UpperCaseValidator.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qv {
namespace {
// Shared by both fields; the password field gets its masking and length limit afterwards, in the
// constructor.
QLineEdit* loginEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setValidator(new UpperCaseValidator(e));
    e->setToolTip(QStringLiteral("Pressione ESC para sair"));
    QFont f = e->font();
    f.setBold(true);
    e->setFont(f);
    // White bold text on blue; the focus colour of the other windows would
    // hide the white text, so these two keep their own.
    e->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: #1c3f94; }"));
    return e;
}
} // namespace

TFrmBemVindo::TFrmBemVindo(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmBemVindo"));
    setWindowTitle(QStringLiteral("Bem Vindo"));
    BorderIcons::removeFrom(this);
    setModal(true);

    auto* picture = new QLabel(QStringLiteral("Quorvin Ótica"), this);
    picture->setAlignment(Qt::AlignCenter);
    QFont pf = picture->font();
    pf.setPointSize(pf.pointSize() * 2);
    pf.setBold(true);
    picture->setFont(pf);
    picture->setMinimumHeight(80);

    edusuario = loginEdit(this, "edusuario");
    edsenha = loginEdit(this, "edsenha");
    edsenha->setEchoMode(QLineEdit::Password);
    edsenha->setMaxLength(LoginCheck::kPasswordLength);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("USUÁRIO"), edusuario);
    form->addRow(QStringLiteral("SENHA"), edsenha);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(form);
    setFixedWidth(360);

    // These two handlers stand in for an OK button: moving on from the password field is the login
    // itself.
    onExit(edusuario, [this] { edusuarioExit(); });
    onExit(edsenha, [this] { edsenhaExit(); });
    edusuario->setFocus();
}

// Esc counts only while one of the two fields has the focus; true tells the caller that the key is
// used up.
bool TFrmBemVindo::formKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape &&
        (focusWidget() == edusuario || focusWidget() == edsenha)) {
        endApplication();
        return true;
    }
    return false;
}

void TFrmBemVindo::closeEvent(QCloseEvent* event) {
    // Only a login or leaving the program closes this window.
    event->ignore();
}

void TFrmBemVindo::endApplication() {
    // Set before done(), so that the caller finds it when the window returns. done() is called
    // directly because reject() is overridden to do nothing and closeEvent() refuses.
    ended_ = true;
    done(QDialog::Rejected);
}

void TFrmBemVindo::edusuarioExit() {
    const QString name = edusuario->text();
    // An empty name passes silently: the operator must be able to reach the password field with
    // both empty, which is one way to leave the program.
    if (name.isEmpty())
        return;
    if (!LoginCheck(*dm).findUser(name, true)) {
        dialogs::warn(QStringLiteral("Usuário não cadastrado"));
        edusuario->setFocus();
    }
}

void TFrmBemVindo::edsenhaExit() {
    const QString name = edusuario->text();
    const QString password = edsenha->text();
    // This test comes before the one for an empty password, which would otherwise catch the case
    // of two empty fields and keep the operator here.
    if (name.isEmpty() && password.isEmpty()) {
        endApplication();
        return;
    }
    if (password.isEmpty()) {
        dialogs::warn(QStringLiteral("Senha Obrigatória"));
        edsenha->setFocus();
        return;
    }
    if (!LoginCheck(*dm).passwordMatches(name, password)) {
        dialogs::warn(QStringLiteral("Acesso não permitido"));
        // The name stays for correction but the password has to be typed again.
        edsenha->clear();
        edusuario->setFocus();
        return;
    }
    // The session gets the name before the window closes, so it is already there for whatever runs
    // next.
    session().logIn(name);
    loggedIn_ = true;
    done(QDialog::Accepted);
}

} // namespace qv
