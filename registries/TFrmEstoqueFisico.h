#pragma once
#include "platform/db/Query.h"
#include "platform/ui/FormBase.h"

class QComboBox;
class QPushButton;
class QRadioButton;

namespace qv {

// "Operacionais - Estoque Físico" (registered as TFrmCadProdutosRel, the
// name the menu and the checkout open): the physical stock listing
// previewed in the laser or the thermal layout.
class TFrmCadProdutosRel : public FormBase {
    Q_OBJECT
public:
    explicit TFrmCadProdutosRel(QWidget* parent = nullptr);
    ~TFrmCadProdutosRel() override;

    QComboBox* cbativo = nullptr;
    QComboBox* cbgrupo = nullptr;
    QRadioButton* rbgeral = nullptr;
    QRadioButton* rbPositivo = nullptr;
    QRadioButton* rbzerado = nullptr;
    QRadioButton* rbT = nullptr;
    QRadioButton* rbL = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;
    Query query1;

public slots:
    void FormShow();
    void bt1Click();
};

} // namespace qv
