#pragma once
#include "platform/db/Query.h"
#include "platform/ui/FormBase.h"
#include "serviceorders/CashierAmounts.h"

#include <optional>

class QAction;
class QMenu;
class QTableView;
class TEditAlinh;

namespace qv {

// The cashier: the orders waiting for payment, the chosen order's items,
// the payment over six kinds with its discount, paid amount and change,
// and the receipt on confirmation.
class TFrmVendaRefaturar : public FormBase {
    Q_OBJECT
public:
    explicit TFrmVendaRefaturar(QWidget* parent = nullptr);
    ~TFrmVendaRefaturar() override;

    QTableView* DBGrid1 = nullptr;
    QTableView* DBGrid2 = nullptr;
    TEditAlinh* edValSubtotal = nullptr;
    TEditAlinh* edValDesconto = nullptr;
    TEditAlinh* edareceber = nullptr;
    TEditAlinh* edValTotal = nullptr;
    TEditAlinh* edValDinheiro = nullptr;
    TEditAlinh* eddeposito = nullptr;
    TEditAlinh* edValDebito = nullptr;
    TEditAlinh* edValCredito = nullptr;
    TEditAlinh* edfaturado = nullptr;
    TEditAlinh* edValCheque = nullptr;
    TEditAlinh* edValPago = nullptr;
    TEditAlinh* edValTroco = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* AtualizarServios1 = nullptr;
    QAction* Consulta1 = nullptr;
    QAction* Sangria1 = nullptr;
    QAction* Relatrio1 = nullptr;
    QAction* LocalizarCliente1 = nullptr;

    Query& venda() { return venda_; }
    Query& movvenda() { return movvenda_; }
    const CashierAmounts& amounts() const { return amounts_; }
    // The cashier's name, as status panel 3 held it when the window opened.
    const QString& cashier() const { return cashier_; }

public slots:
    void FormShow();
    void DBGrid1CellClick();
    void dsvendaDataChange();
    void edValDescontoExit();
    void edValTrocoExit();
    void AtualizarServios1Click();
    void Consulta1Click();
    void Sangria1Click();
    void Relatrio1Click();
    void LocalizarCliente1Click();
    void LimparValores();

protected:
    bool formKeyPress(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The order chosen by a click on the list.
    struct Chosen {
        int pedido = 0;
        int cliente = 0;
        QString nome;
        double total = 0.0;
    };
    TEditAlinh* moneyEdit(const char* name, bool editable);
    void RecalcularTotais(TEditAlinh* trigger);
    void PreencherRestante(TEditAlinh* edit);
    void paymentExit(TEditAlinh* edit);
    // An amount typed that is no number: refused naming the edit's caption,
    // left as typed and focused again (true). An empty edit reads as 0.
    bool amountRefused(TEditAlinh* edit);
    void FecharRecebimento();
    void restoreCashier();
    // Opens a window of another area by its class name, modally.
    void openByName(const QString& className);

    Query venda_;
    Query movvenda_;
    CashierAmounts amounts_;
    QString cashier_;
    QString cashierAccess_;
    double openBalance_ = 0.0;
    std::optional<Chosen> chosen_;
    bool shown_ = false;
    bool hintChanged_ = false;
};

} // namespace qv
