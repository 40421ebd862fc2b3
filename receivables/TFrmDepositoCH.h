#pragma once
#include "platform/ui/FormBase.h"

class QComboBox;
class QPushButton;

namespace qv {

class MaskedDateEdit;

// Deposit of due cheques and card vouchers: every open title of a kind due
// within a period is settled at once into the company's bank account.
class TFrmDepositoCH : public FormBase {
    Q_OBJECT
public:
    explicit TFrmDepositoCH(QWidget* parent = nullptr);

    QComboBox* cbtipo = nullptr;
    MaskedDateEdit* medtinicial = nullptr;
    MaskedDateEdit* medtfinal = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;

public slots:
    void FormShow();
    void cbtipoExit();
    void medtinicialExit();
    void medtfinalExit();
    void bt1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Refuses a kind that is none of the list, the clerk back on the box.
    bool kindRefused();
    bool shown_ = false;
};

} // namespace qv
