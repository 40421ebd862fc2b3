#pragma once
#include "platform/db/Query.h"
#include "platform/ui/FormBase.h"

class QComboBox;
class QPushButton;
class QRadioButton;

namespace qv {
class MaskedDateEdit;
}

namespace qv {

// "Recebimento dos Serviços": what the cashier received for orders in a
// period, printed on the roll or on pages, then the cash report.
class TFrmFechamentoOS : public FormBase {
    Q_OBJECT
public:
    explicit TFrmFechamentoOS(QWidget* parent = nullptr);

    MaskedDateEdit* medatainicial = nullptr;
    MaskedDateEdit* medatafinal = nullptr;
    QComboBox* cboperador = nullptr;
    QRadioButton* rbT = nullptr;
    QRadioButton* rbL = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;

public slots:
    void FormShow();
    void bt1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    Query rows_;
    bool shown_ = false;
};

} // namespace qv
