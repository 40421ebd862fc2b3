#pragma once
#include "platform/ui/FormBase.h"

class QLineEdit;
class QPushButton;

namespace qv {

// Quick registration of a person by CPF and short name. It closes accepted
// when a client was saved or found, and leaves that client the current row
// of `dm.clientes`.
class TFrmCadClientesRes : public FormBase {
    Q_OBJECT
public:
    explicit TFrmCadClientesRes(QWidget* parent = nullptr);

    QLineEdit* mecpf = nullptr;
    QLineEdit* EdContato = nullptr;
    QLineEdit* medtnasc = nullptr;
    QLineEdit* Edemail = nullptr;
    QLineEdit* mefone1 = nullptr;
    QPushButton* btgravar = nullptr;

public slots:
    void mecpfExit();
    void btgravarClick();

protected:
    bool formKeyPress(QKeyEvent* event) override;
};

} // namespace qv
