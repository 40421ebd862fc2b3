#pragma once
#include "platform/ui/FormBase.h"
#include "sales/SalesBrowserQuery.h"

#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qv {

class MaskedDateEdit;
class Query;

// "Consulta de Vendas": closed sales by period, client, payment kind or
// number, the stock movements of the chosen sale, and the follow-up work on
// closed sales (cancelling, the sale note, the discount spread, one
// bank-slip title for the listed sales, the invoices and the NFC-e list).
class TFrmVenda : public FormBase {
    Q_OBJECT
public:
    explicit TFrmVenda(QWidget* parent = nullptr);
    ~TFrmVenda() override;

    MaskedDateEdit* medatainicial = nullptr;
    MaskedDateEdit* medatafinal = nullptr;
    QLineEdit* edcliente = nullptr;
    QLabel* lbcliente = nullptr;
    QComboBox* cbtipo = nullptr;
    QLineEdit* edvenda = nullptr;

    QPushButton* bt1 = nullptr;         // "&Filtrar"
    QPushButton* BitBtn3 = nullptr;     // "Sair"
    QPushButton* btexcluir = nullptr;   // "Cancelar"
    QPushButton* btgravar = nullptr;    // "Relatório NFCe"
    QPushButton* btrelatorio = nullptr; // "Nota Venda"
    QPushButton* btnf = nullptr;        // "N.F.E."
    QPushButton* BitBtn4 = nullptr;     // "Imprimir NFC-e"
    QPushButton* BitBtn2 = nullptr;     // "Cancelar NFC-e"
    QPushButton* BitBtn5 = nullptr;     // "Enviar NFC-e"
    QPushButton* BitBtn6 = nullptr;     // "Conectar"

    QTableView* DBGrid1 = nullptr;
    MaskedDateEdit* mevencto = nullptr;
    QLabel* lbtotalgeral = nullptr;
    QAction* AtualizarDescontosnosItens1 = nullptr;
    QTableView* DBGrid2 = nullptr;
    QLabel* lbtotal = nullptr;

    // The sales list and the chosen sale's movements.
    Query* qrconsulta() const { return qrconsulta_.get(); }
    Query* qrMovEstoque() const { return qrMovEstoque_.get(); }

public slots:
    void FormShow();
    void bt1Click();
    void DataSource1DataChange();
    void medatainicialExit();
    void medatafinalExit();
    void edclienteExit();
    void mevenctoExit();
    void btexcluirClick();
    void btrelatorioClick();
    void AtualizarDescontosnosItens1Click();
    void btgravarClick();
    void btnfClick();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool formKeyPress(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    // The sale at the list's cursor; empty when the list has none. Also
    // right from within the list's opening, before its end marks are set:
    // the current row number says whether there is a sale.
    QString chosenSale() const;
    // The sale the list stays on once `vendaI` (the chosen one) has left it:
    // the first listed after it, else the last listed before it; empty when
    // it was alone.
    QString saleBeside(const QString& vendaI);
    // Opens the sales list on `filter` and shows the sum of what it lists
    // under it; false when the list could not be read.
    bool openSalesList(const SalesBrowserQuery::Filter& filter);
    // Runs the invoice command `name` with this window as parent, the
    // highlighted sale and the client filter's code.
    void runInvoiceCommand(const QString& name);
    // The shop's bank-slip window on the titles of document `doc`.
    bool openBankSlips(const QString& doc);

    std::unique_ptr<Query> qrconsulta_;
    std::unique_ptr<Query> qrMovEstoque_;
    SalesBrowserQuery::Filter lastFilter_;
    bool shown_ = false;
    bool movedOverGrid_ = false;
};

} // namespace qv
