#pragma once
#include "platform/ui/FormBase.h"

class QLineEdit;

namespace qv {

// The login window, run once at the main window's first show. It closes when
// a registered user typed the right password (the name then stands in the
// session) or when the operator chose to leave the program (Esc, or both
// fields empty), which applicationEnded() tells.
class TFrmBemVindo : public FormBase {
    Q_OBJECT
public:
    explicit TFrmBemVindo(QWidget* parent = nullptr);

    bool applicationEnded() const { return ended_; }
    bool loggedIn() const { return loggedIn_; }

    QLineEdit* edusuario = nullptr;
    QLineEdit* edsenha = nullptr;

public slots:
    void edusuarioExit();
    void edsenhaExit();

protected:
    bool formKeyPress(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}

private:
    void endApplication();
    bool ended_ = false;
    bool loggedIn_ = false;
};

} // namespace qv
