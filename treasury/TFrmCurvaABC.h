#pragma once
#include "platform/ui/FormBase.h"
#include "treasury/AbcCurveReport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class MaskedDateEdit;

// The window of the products and of the services curve: the period, a
// client, a group and the ranking, checked as they are left.
class TFrmCurvaABC : public FormBase {
    Q_OBJECT
public:
    ~TFrmCurvaABC() override;

    MaskedDateEdit* medatainicial = nullptr;
    MaskedDateEdit* medatafinal = nullptr;
    QLineEdit* edfavorecido = nullptr;
    QLabel* lbnomefavorecido = nullptr;
    QComboBox* cbgrupo = nullptr;
    QRadioButton* rbqtd = nullptr;
    QRadioButton* rbvalor = nullptr;
    QRadioButton* rblucratividade = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;

public slots:
    void FormShow();
    void medatainicialExit();
    void medatafinalExit();
    void edfavorecidoExit();
    void bt1Click();
    void bt2Click();

protected:
    TFrmCurvaABC(AbcCurveReport::Kind kind, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    bool formKeyPress(QKeyEvent* event) override;
    // F10 in the client code.
    virtual void consultClient() = 0;

private:
    AbcCurveReport::Kind kind_;
    bool shown_ = false;
};

} // namespace qv
