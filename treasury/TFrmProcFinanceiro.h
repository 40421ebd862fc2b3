#pragma once
#include "platform/ui/FormBase.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace qv {

// The monthly processing: a month of the cash book into the current
// accounts' year rows and, when ticked, into the chart of accounts.
class TFrmProcFinanceiro : public FormBase {
    Q_OBJECT
public:
    explicit TFrmProcFinanceiro(QWidget* parent = nullptr);
    ~TFrmProcFinanceiro() override;

    QLineEdit* edmes = nullptr;
    QLineEdit* edano = nullptr;
    QCheckBox* ChAtualizarPl = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;
    QProgressBar* Gauge1 = nullptr;

public slots:
    void bt1Click();
    void bt2Click();
    void edmesExit();
    void edanoEnter();
};

} // namespace qv
