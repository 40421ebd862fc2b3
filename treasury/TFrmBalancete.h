#pragma once
#include "platform/db/Query.h"
#include "platform/ui/FormBase.h"
#include "treasury/ReportChoiceLayout.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

// The trial balance of a month: the movements by plan account with their
// running balances, on screen, on paper or in a workbook.
class TFrmBalancete : public FormBase {
    Q_OBJECT
public:
    explicit TFrmBalancete(QWidget* parent = nullptr);
    ~TFrmBalancete() override;

    QLineEdit* edmes = nullptr;
    QLineEdit* edano = nullptr;
    QComboBox* cbplanoconta = nullptr;
    QLineEdit* edconta = nullptr;
    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QCheckBox* chExcel = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;

    // The movements listed last.
    Query Query1;
    // The workbook written last (empty before any).
    const QString& lastExport() const { return lastExport_; }

public slots:
    void FormShow();
    void cbplanocontaExit();
    void bt1Click();
    void bt2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString lastExport_;
    ReportChoiceLayout choice_;
    bool shown_ = false;
};

} // namespace qv
