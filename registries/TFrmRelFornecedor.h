#pragma once
#include "platform/db/Query.h"
#include "platform/ui/FormBase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

// "Cadastrais - Fornecedor": prints the supplier card, the address list or
// the telephone list, to the screen preview or straight to the printer.
class TFrmRelFornecedor : public FormBase {
    Q_OBJECT
public:
    explicit TFrmRelFornecedor(QWidget* parent = nullptr);
    ~TFrmRelFornecedor() override;

    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QRadioButton* rbficha = nullptr;
    QRadioButton* rbanalitico = nullptr;
    QRadioButton* rbsintetico = nullptr;
    QLineEdit* edfornecedor = nullptr;
    QLabel* lbFornecedor = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;
    // The rows printed.
    Query Query1;

public slots:
    void edfornecedorExit();
    void rbfichaClick();
    void rblistaClick();
    void bt1Click();

protected:
    bool formKeyPress(QKeyEvent* event) override;
};

} // namespace qv
