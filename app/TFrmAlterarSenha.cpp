/*
 * Lets the logged-in user replace his own password. Showing the window reads the users again and
 * looks up the session's user; the current password is checked when its field is left, and goes
 * with the other two to PasswordChange when the change is confirmed. PasswordChange decides the
 * outcome, and the window turns it into a message, empties the fields to be retyped and closes
 * itself on success.
 */
#include "app/TFrmAlterarSenha.h"
#include "app/LoginCheck.h"
#include "app/PasswordChange.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmAlterarSenha);

namespace {
// Upper-case validator and length limit are those of the password field in the login window, so a
// password set here can also be typed there. The validator is a child of the field and is deleted
// with it.
QLineEdit* passwordEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    e->setValidator(new UpperCaseValidator(e));
    e->setMaxLength(LoginCheck::kPasswordLength);
    return e;
}
} // namespace

TFrmAlterarSenha::TFrmAlterarSenha(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmAlterarSenha"));
    setWindowTitle(QStringLiteral("Alterar Senha"));
    edsenhaatual = passwordEdit(this, "edsenhaatual");
    ednovasenha = passwordEdit(this, "ednovasenha");
    edconfirmarsenha = passwordEdit(this, "edconfirmarsenha");
    btconfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btconfirmar->setObjectName(QStringLiteral("btconfirmar"));
    btcancelar = new QPushButton(QStringLiteral("Cancela&r"), this);
    btcancelar->setObjectName(QStringLiteral("btcancelar"));
    // In a QDialog an auto-default button is pressed by Enter; without this, Enter in a password
    // field could confirm a half-filled form.
    for (QPushButton* b : {btconfirmar, btcancelar})
        b->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Senha Atual"), edsenhaatual);
    form->addRow(QStringLiteral("Nova Senha"), ednovasenha);
    form->addRow(QStringLiteral("Confirmar Senha"), edconfirmarsenha);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btconfirmar);
    buttons->addWidget(btcancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    onExit(edsenhaatual, [this] { edsenhaatualExit(); });
    connect(btconfirmar, &QPushButton::clicked, this, &TFrmAlterarSenha::btconfirmarClick);
    connect(btcancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmAlterarSenha::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    // A failed read is shown by attempt() and the window still opens, with the focus set below
    // either way.
    dialogs::attempt([&] {
        dm->reopen(dm->usuarios);
        dm->usuarios.locate(QStringLiteral("nome"), session().userName());
    });
    edsenhaatual->setFocus();
}

// An empty field is let go without a message, so the user can move about before typing anything.
void TFrmAlterarSenha::edsenhaatualExit() {
    if (edsenhaatual->text().isEmpty())
        return;
    if (!PasswordChange(*dm, session().userName()).currentMatches(edsenhaatual->text())) {
        dialogs::inform(QStringLiteral("Senha Inválida"));
        edsenhaatual->clear();
        edsenhaatual->setFocus();
    }
}

void TFrmAlterarSenha::btconfirmarClick() {
    PasswordChange change(*dm, session().userName());
    // Filled inside attempt(); when that fails the method returns before reading it, and the
    // window stays open with the typed texts.
    PasswordChange::Outcome outcome;
    if (!dialogs::attempt([&] {
            outcome =
                change.change(edsenhaatual->text(), ednovasenha->text(), edconfirmarsenha->text());
        }))
        return;
    dialogs::inform(PasswordChange::messageFor(outcome));
    // What is emptied depends on what must be typed again: a wrong current password leaves the two
    // new ones standing, while an empty or too long new one leaves the current one.
    switch (outcome) {
    case PasswordChange::Outcome::Changed:
        accept();
        return;
    case PasswordChange::Outcome::WrongCurrent:
        edsenhaatual->clear();
        edsenhaatual->setFocus();
        return;
    case PasswordChange::Outcome::Different:
        edsenhaatual->clear();
        ednovasenha->clear();
        edconfirmarsenha->clear();
        edsenhaatual->setFocus();
        return;
    case PasswordChange::Outcome::EmptyPassword:
    case PasswordChange::Outcome::TooLong:
        ednovasenha->clear();
        edconfirmarsenha->clear();
        ednovasenha->setFocus();
        return;
    }
}

} // namespace qv
