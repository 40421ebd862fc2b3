/*
 * A dialog whose three password fields and two buttons are public pointers, null until the
 * constructor creates them as children of the window, which therefore owns and deletes them.
 */
#pragma once
#include "platform/ui/FormBase.h"

class QLineEdit;
class QPushButton;

namespace qv {

// The logged-in user changes his own password.
class TFrmAlterarSenha : public FormBase {
    Q_OBJECT
public:
    explicit TFrmAlterarSenha(QWidget* parent = nullptr);

    QLineEdit* edsenhaatual = nullptr;
    QLineEdit* ednovasenha = nullptr;
    QLineEdit* edconfirmarsenha = nullptr;
    QPushButton* btconfirmar = nullptr;
    QPushButton* btcancelar = nullptr;

public slots:
    void edsenhaatualExit();
    void btconfirmarClick();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace qv
