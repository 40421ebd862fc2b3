#pragma once
#include "registries/TFrmRegistryFrame.h"

class TEditAlinh;

namespace qv {

class ProductRecords;
struct ProductData;

// The product registry over `dm.produtos`: the goods the shop sells, their
// group, supplier, units and prices, the bulk NCM change of the listed
// products, and the product lookup of the stock and label windows.
class TFrmCadProdutos : public TFrmRegistryFrame {
    Q_OBJECT
public:
    explicit TFrmCadProdutos(QWidget* parent = nullptr);
    ~TFrmCadProdutos() override;

    QPushButton* btconectar = nullptr;
    QLabel* lbcodigo = nullptr;
    QLineEdit* Edreferencia = nullptr;
    QLineEdit* ednome = nullptr;
    QComboBox* cbgrupo = nullptr;
    QLineEdit* Edqtd = nullptr;
    QLineEdit* edundint = nullptr;
    QLineEdit* edundext = nullptr;
    QLineEdit* edestmin = nullptr;
    QLineEdit* edestmax = nullptr;
    QLineEdit* edprazores = nullptr;
    QLineEdit* edfornecedor = nullptr;
    QLabel* lbfornecedor = nullptr;
    QComboBox* cbativo = nullptr;
    TEditAlinh* edcompra = nullptr;
    TEditAlinh* edcusto = nullptr;
    TEditAlinh* edvenda = nullptr;
    TEditAlinh* edestoque = nullptr;
    TEditAlinh* edncm = nullptr;

    QString shownCode() const override;

public slots:
    void FillGroupCombo();
    bool ValidateProductFields();
    void LoadRecordFields() override;
    void ClearRecordFields() override;
    void btconectarClick();
    void btrelatorioClick() override;
    void AlteraroNCM1Click();
    void EdqtdExit();
    void edundextEnter();
    void cbativoExit();
    void edfornecedorExit();
    void cbgrupoExit();

protected:
    bool saveRecord() override;
    QString deletionHistory() const override;
    QWidget* firstRecordControl() const override;
    void setShownCode(const QString& code) override;
    void showCurrentRow() override;
    void prepareNewRecord() override;
    void afterCancel() override;
    bool formKeyPress(QKeyEvent* event) override;

private:
    ProductRecords& products() const;
    ProductData typed() const;
    // An amount typed is written back in `picture`, as loaded ones are shown;
    // one that is no number is refused naming `field` and stays as typed.
    void amountExit(QLineEdit* edit, const QString& field, const QString& picture);
};

} // namespace qv
