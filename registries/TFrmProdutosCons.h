#pragma once
#include "platform/ui/FormBase.h"

#include <memory>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace qv {

class ProductRecords;

// The quick product lookup of the counter windows: goods only, Enter picks
// the product into the window that opened it.
class TFrmProdutosCons : public FormBase {
    Q_OBJECT
public:
    explicit TFrmProdutosCons(QWidget* parent = nullptr);
    ~TFrmProdutosCons() override;

    QRadioButton* rbcodigo = nullptr;
    QRadioButton* rbnome = nullptr;
    QRadioButton* rbgeral = nullptr;
    QLineEdit* edpesquisa = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QTableView* DBGrid1 = nullptr;

public slots:
    void DBGrid1KeyEnter();
    void AlteraroEstoque1Click();

protected:
    bool formKeyPress(QKeyEvent* event) override;

private:
    std::unique_ptr<ProductRecords> products_;
};

} // namespace qv
