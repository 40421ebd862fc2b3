#pragma once
#include "platform/report/Charts.h"
#include "platform/ui/FormBase.h"
#include "treasury/ReportChoiceLayout.h"

class QComboBox;
class QPushButton;
class QRadioButton;

namespace qv {

// The month's income against expenses of the chart as a pie, after the
// monthly processing is offered.
class TFrmPlanoContas_Graf : public FormBase {
    Q_OBJECT
public:
    explicit TFrmPlanoContas_Graf(QWidget* parent = nullptr);
    ~TFrmPlanoContas_Graf() override;

    QComboBox* cbmes = nullptr;
    QRadioButton* rbsintetico = nullptr;
    QRadioButton* rbanalitico = nullptr;
    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;

    // The series handed to the chart last.
    const ChartData& chart() const { return chart_; }

public slots:
    void FormShow();
    void bt1Click();
    void bt2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ChartData chart_;
    ReportChoiceLayout choice_;
    bool shown_ = false;
};

} // namespace qv
