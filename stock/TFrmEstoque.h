#pragma once
#include "platform/ui/FormBase.h"
#include "stock/StockMovementList.h"

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;
class TEditAlinh;

namespace qv {

class MaskedDateEdit;
class Query;

// The stock movement window: one item recorded at a time, the movements
// listed by document, day, product name or product, a document or item
// deleted, the listed products reactivated, the report and the invoice of a
// document.
class TFrmEstoque : public FormBase {
    Q_OBJECT
public:
    explicit TFrmEstoque(QWidget* parent = nullptr);
    ~TFrmEstoque() override;

    QPushButton* BitBtn4 = nullptr;
    QPushButton* btnf = nullptr;
    QPushButton* btprimeiro = nullptr;
    QPushButton* btanterior = nullptr;
    QPushButton* btproximo = nullptr;
    QPushButton* btultimo = nullptr;
    QPushButton* btnovo = nullptr;
    QPushButton* btgravar = nullptr;
    QPushButton* btexcluirItem = nullptr;
    QPushButton* btexcluir = nullptr;
    QPushButton* btrelatorio = nullptr;
    QPushButton* btcancelar = nullptr;

    QWidget* P_dado = nullptr;
    QComboBox* cbtipo = nullptr;
    MaskedDateEdit* medata = nullptr;
    QLineEdit* eddocumento = nullptr;
    // The series of the supplier's entry note a purchase typed with its
    // number is an item of, a choice only where it holds the number in
    // several.
    QComboBox* cbnfserie = nullptr;
    QLineEdit* edcliente = nullptr;
    QLabel* lbcliente = nullptr;
    QLineEdit* edproduto = nullptr;
    QLabel* lbproduto = nullptr;
    QComboBox* cbund = nullptr;
    TEditAlinh* edqtd = nullptr;
    TEditAlinh* edunitario = nullptr;
    TEditAlinh* edtotal = nullptr;
    TEditAlinh* edBaseICMS = nullptr;
    TEditAlinh* edvlrICMS = nullptr;
    QLabel* lbLocal = nullptr;
    QComboBox* cblocal = nullptr;

    QLineEdit* eddoc = nullptr;
    MaskedDateEdit* medataI = nullptr;
    QLineEdit* edprodutoI = nullptr;
    QLineEdit* ednomeproduto = nullptr;
    QCheckBox* chSintetico = nullptr;

    QTableView* DBGrid2 = nullptr;
    QLabel* lbqtd = nullptr;

    Query& qrMovEstoque() { return *qrMovEstoque_; }

public slots:
    void btnovoClick();
    void btgravarClick();
    void btcancelarClick();
    void btexcluirClick();
    void btexcluirItemClick();
    void btnfClick();
    void btrelatorioClick();
    void BitBtn4Click();
    // Loads the list's current row into the entry fields.
    void LoadStockDocument();

protected:
    void showEvent(QShowEvent* event) override;
    bool formKeyPress(QKeyEvent* event) override;

private:
    void buildToolbar();
    void buildEntryPanel();
    void buildQueryBox();
    void connectExits();
    void setBrowse(bool browse);
    void clearEntry();
    void move(void (Query::*step)());
    void reactivateListed();
    void showDocumentQuantity();
    void proposeDocument();
    void cbtipoExit();
    void edclienteExit();
    // Lists the series of the note the kind, party and number typed name;
    // nothing is chosen for another one than the one listed before.
    void listNoteSeries(bool fresh = false);
    void edprodutoExit();
    void cbundExit();
    void edunitarioExit();
    QString typeCode() const;
    // The list read again after a deletion, where one is shown.
    void reopenList();

    std::unique_ptr<Query> qrMovEstoque_;
    std::unique_ptr<StockMovementList> list_;
    bool editing_ = false;
    QString seriesListedFor_;
    // The number proposed in "Documento" from the moment, until an item
    // saved with it has been given its number.
    QString proposedDocument_;
    // A click on the list loads the row, except while an item is entered.
    bool clickLoads_ = true;
    bool shown_ = false;
};

} // namespace qv
