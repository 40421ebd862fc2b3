#pragma once
#include "platform/report/Charts.h"
#include "platform/ui/FormBase.h"

class QLineEdit;
class QPushButton;

namespace qv {

// The closed sales of a year as a bar chart, one bar per month.
class TFrmGraficoRecAnual : public FormBase {
    Q_OBJECT
public:
    explicit TFrmGraficoRecAnual(QWidget* parent = nullptr);
    ~TFrmGraficoRecAnual() override;

    QLineEdit* edano = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;

    // The series handed to the chart last.
    const ChartData& chart() const { return chart_; }

public slots:
    void bt1Click();
    void bt2Click();

private:
    ChartData chart_;
};

} // namespace qv
