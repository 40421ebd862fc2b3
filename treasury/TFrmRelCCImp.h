#pragma once
#include "platform/db/Query.h"
#include "platform/ui/FormBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class MaskedDateEdit;

// The statement of an account (or of every account) over a period, as a
// statement with the balance before the period and after each movement
// ("Extrato"), or as a report of the movements by date ("Relatório"). The
// balances rest on the monthly processing, which is offered each time the
// window opens.
class TFrmRelCCImp : public FormBase {
    Q_OBJECT
public:
    explicit TFrmRelCCImp(QWidget* parent = nullptr);
    ~TFrmRelCCImp() override;

    MaskedDateEdit* medatainicial = nullptr;
    MaskedDateEdit* medatafinal = nullptr;
    QComboBox* cbconta = nullptr;
    QLineEdit* edhistoricoI = nullptr;
    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;

    // The movements printed last.
    Query Query1;

public slots:
    void FormShow();
    void medatainicialExit();
    void medatafinalExit();
    void bt1Click();
    void bt2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool shown_ = false;
};

} // namespace qv
