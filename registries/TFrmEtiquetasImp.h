#pragma once
#include "platform/db/Query.h"
#include "platform/ui/FormBase.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

// "Etiquetas Zebra": prints the strip of two price labels of one product
// straight to the label printer.
class TFrmEtiquetasImp : public FormBase {
    Q_OBJECT
public:
    explicit TFrmEtiquetasImp(QWidget* parent = nullptr);
    ~TFrmEtiquetasImp() override;

    QLineEdit* edproduto = nullptr;
    QLabel* lbproduto = nullptr;
    QPushButton* btrelatorio = nullptr;
    // The product printed.
    Query Query1;

public slots:
    void edprodutoExit();
    void btrelatorioClick();

protected:
    bool formKeyPress(QKeyEvent* event) override;
};

} // namespace qv
