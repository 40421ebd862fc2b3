#pragma once
#include "platform/db/Query.h"
#include "platform/ui/FormBase.h"
#include "treasury/ReportChoiceLayout.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace qv {

// The annual statement of the chart: the year's twelve months recomputed,
// then each account's net result month by month.
class TFrmPlanoContasAno : public FormBase {
    Q_OBJECT
public:
    explicit TFrmPlanoContasAno(QWidget* parent = nullptr);
    ~TFrmPlanoContasAno() override;

    QLineEdit* edano = nullptr;
    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;
    QProgressBar* Gauge1 = nullptr;

    Query Query1;

public slots:
    void bt1Click();
    void bt2Click();

private:
    ReportChoiceLayout choice_;
};

} // namespace qv
