#pragma once
#include "platform/db/Query.h"
#include "platform/ui/FormBase.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TEditAlinh;

namespace qv {

// "Fechamento de Vendas": closes the counter for a period (the day's cash
// sales into the main till, the discount percentages) and prints the
// discount list, the listings of one payment kind or the full closing.
class TFrmFechamentoVenda : public FormBase {
    Q_OBJECT
public:
    explicit TFrmFechamentoVenda(QWidget* parent = nullptr);
    ~TFrmFechamentoVenda() override;

    QLineEdit* medatainicial = nullptr;
    QLineEdit* medatafinal = nullptr;
    QComboBox* cboperador = nullptr;
    QComboBox* cbformapgto = nullptr;
    TEditAlinh* eddescp = nullptr;
    QRadioButton* rbT = nullptr;
    QRadioButton* rbL = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cbLocal = nullptr;

public slots:
    void FormShow();
    void medatainicialExit();
    void medatafinalExit();
    void cbformapgtoExit();
    void bt1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    std::unique_ptr<Query> rows_;
    bool shown_ = false;
};

} // namespace qv
