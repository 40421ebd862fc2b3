/*
 * Declares the dialog that takes a month and shows or prints the chart of accounts from its own
 * query.
 */
#pragma once
#include "platform/db/Query.h"
#include "platform/ui/FormBase.h"
#include "treasury/ReportChoiceLayout.h"

class QComboBox;
class QPushButton;
class QRadioButton;

namespace qv {

// The chart of accounts of one month, as last processed.
class TFrmRelplano : public FormBase {
    Q_OBJECT
public:
    explicit TFrmRelplano(QWidget* parent = nullptr);
    ~TFrmRelplano() override;

    QComboBox* cbmes = nullptr;
    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;

    // Reopened by each bt1Click that has a month, so its rows are those of the last report.
    Query Query1;

public slots:
    void bt1Click();
    void bt2Click();

private:
    ReportChoiceLayout choice_;
};

} // namespace qv
