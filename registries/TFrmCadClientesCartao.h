#pragma once
#include "platform/ui/FormBase.h"

class QLineEdit;
class QPushButton;
class QTableView;
class TEditAlinh;

namespace qv {

// The card operators: new operators, fee and name changes with audit rows,
// and the card lookup of the checkout.
class TFrmCadClientesCartao : public FormBase {
    Q_OBJECT
public:
    explicit TFrmCadClientesCartao(QWidget* parent = nullptr);

    QLineEdit* ednome = nullptr;
    TEditAlinh* edtaxa = nullptr;
    TEditAlinh* eddias = nullptr;
    QPushButton* btgravar = nullptr;
    QPushButton* btsair = nullptr;
    QTableView* DBGrid1 = nullptr;

public slots:
    void FormShow();
    void btgravarClick();
    void DBGrid1DblClick();

protected:
    bool formKeyPress(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool shown_ = false;
};

} // namespace qv
