#pragma once
#include "platform/ui/FormBase.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class MaskedDateEdit;
class Query;
struct StockReportFilters;

// The stock movement report: movements filtered by product, group,
// document, type, period and counterpart, previewed by product, by
// counterpart or broken down by type; or the sales of a period summed per
// salesperson and product.
class TFrmEstoqueRel : public FormBase {
    Q_OBJECT
public:
    explicit TFrmEstoqueRel(QWidget* parent = nullptr);
    ~TFrmEstoqueRel() override;

    MaskedDateEdit* medatainicial = nullptr;
    MaskedDateEdit* medatafinal = nullptr;
    QRadioButton* rbcliente = nullptr;
    QRadioButton* rbfornecedor = nullptr;
    QLineEdit* edcliente = nullptr;
    QLabel* lbfavorecido = nullptr;
    QLineEdit* edproduto = nullptr;
    QLabel* lbproduto = nullptr;
    QComboBox* cbtipo = nullptr;
    QComboBox* cbgrupo = nullptr;
    QLineEdit* eddoc = nullptr;
    QCheckBox* chquebrar = nullptr;
    QRadioButton* rb5 = nullptr;
    QRadioButton* rb6 = nullptr;
    QRadioButton* rb3 = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;

public slots:
    void bt1Click();
    void rb5Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool formKeyPress(QKeyEvent* event) override;

private:
    StockReportFilters filters() const;
    void edclienteExit();
    void edprodutoExit();

    std::unique_ptr<Query> qrMovEstoque_;
    std::unique_ptr<Query> Query1_;
    bool shown_ = false;
};

} // namespace qv
