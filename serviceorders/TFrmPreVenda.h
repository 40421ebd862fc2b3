#pragma once
#include "platform/db/Query.h"
#include "platform/ui/FormBase.h"
#include "serviceorders/ServiceOrderEntry.h"

#include <optional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TEditAlinh;

namespace qv {

// The service-order window ("O.S."): a new order for a client, its services,
// the analysis, the deposit and forecast, and the list of orders new or
// waiting at the cashier with its commands.
class TFrmPreVenda : public FormBase {
    Q_OBJECT
public:
    explicit TFrmPreVenda(QWidget* parent = nullptr);

    QGroupBox* gbcabecalho = nullptr;
    QGroupBox* gbitens = nullptr;
    QGroupBox* gbobs = nullptr;
    QLabel* lbpedido = nullptr;
    QLineEdit* edcliente = nullptr;
    QLabel* lbcliente = nullptr;
    QLabel* lbdata = nullptr;
    QLabel* lbhora = nullptr;
    QLabel* lbfone = nullptr;
    QComboBox* cbtipo = nullptr;
    QLineEdit* edservico = nullptr;
    QLabel* lbservico = nullptr;
    QLineEdit* edqtd = nullptr;
    TEditAlinh* edunit = nullptr;
    QTableView* DBGrid2 = nullptr; // items
    QPlainTextEdit* mmobs = nullptr;
    TEditAlinh* edtotal = nullptr;
    TEditAlinh* edsinal = nullptr;
    TEditAlinh* edsaldo = nullptr;
    QLineEdit* medatap = nullptr;
    QLineEdit* mehorap = nullptr;
    QPushButton* btgravar = nullptr;
    QTableView* DBGrid1 = nullptr; // "Clientes  em  Atendimento"
    QMenu* PopupMenu1 = nullptr;
    QAction* NovaOS1 = nullptr;
    QAction* IniciarAtendimentoOS1 = nullptr;
    QAction* ImprimirOS1 = nullptr;
    QAction* ExcluirOS1 = nullptr;
    QAction* LocalizarCliente1 = nullptr;

    Query& list() { return list_; }
    int currentOrder() const { return pedido_; }

public slots:
    void FormShow();
    void NovaOSClick();
    void IniciarAtendimentoClick();
    void ImprimirOSClick();
    void ExcluirOSClick();
    void LocalizarClienteClick();
    void btgravarClick();
    void DBGrid1CellClick();
    void DBGrid2DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool formKeyPress(QKeyEvent* event) override;

private:
    void edclienteExit();
    void edservicoExit();
    void edunitExit();
    void edsinalExit();
    // What "Gravar O.S." refuses of "Sinal R$": an amount no money field
    // takes, or one above the order's items as they stand; empty when none.
    QString depositRefusal();
    // After the items changed: the balance the deposit typed leaves.
    void showBalance();
    void btgravarEnter();
    void LimparOS();
    void setAreas(bool enabled);
    void refreshList();
    void reloadItems();
    void SumOrderItems();
    QVariant clientCode() const;

    ServiceOrderEntry entry_;
    Query list_;
    Query items_;
    int pedido_ = 0;
    double total_ = 0;
    std::optional<ServiceOffer> service_;
    bool shown_ = false;
};

} // namespace qv
