#pragma once
#include "platform/ui/FormBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class MaskedDateEdit;
struct PayablesFilters;

// The payables printouts window: an option lists open titles with fresh
// charges, "&Ok" selects by the filters and prints the list or writes it to
// a spreadsheet in the data folder.
class TFrmPagarImp : public FormBase {
    Q_OBJECT
public:
    explicit TFrmPagarImp(QWidget* parent = nullptr);

    // Where "Excel" writes its workbook.
    static QString workbookPath();

    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QRadioButton* rb5 = nullptr;
    QRadioButton* rbgeral = nullptr;
    QLineEdit* edfornecedorI = nullptr;
    QLabel* lbfornecedorI = nullptr;
    QComboBox* cbtipoI = nullptr;
    MaskedDateEdit* MeDataInicial = nullptr;
    MaskedDateEdit* MeDataFinal = nullptr;
    MaskedDateEdit* medtinicial = nullptr;
    MaskedDateEdit* medtfinal = nullptr;
    MaskedDateEdit* meinicial = nullptr;
    MaskedDateEdit* mefinal = nullptr;
    QCheckBox* chexcel = nullptr;
    QCheckBox* chquebrar = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;

public slots:
    void bt1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool formKeyPress(QKeyEvent* event) override;

private:
    PayablesFilters filters() const;
    void endDateExit(MaskedDateEdit* start, MaskedDateEdit* end);
    bool shown_ = false;
};

} // namespace qv
