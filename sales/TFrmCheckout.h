#pragma once
#include "platform/ui/FormBase.h"
#include "sales/PaymentEntry.h"
#include "sales/SaleItems.h"
#include "sales/SaleOpening.h"

#include <QDate>
#include <QHash>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTableView;
class TEditAlinh;

namespace qv {

class PickTarget;
class ReconnectStep;

// The shop counter: opens a sale for a salesperson, takes the items by
// barcode or code, shows the running list and total, cancels items, takes
// the payment and reaches the other counter windows by key or pop-up menu.
// The business steps live beside it (SaleOpening, SaleItems, PaymentEntry,
// SaleClosing); each panel has a file of its own (TFrmCheckout_Items,
// _Cancel, _Payment, _Cheques, _Kinds).
class TFrmCheckout : public FormBase {
    Q_OBJECT
public:
    explicit TFrmCheckout(QWidget* parent = nullptr);
    ~TFrmCheckout() override;

    bool saleOpen() const { return saleOpen_; }
    int itemSequence() const { return itemSeq_; }

    // Item entry.
    QLineEdit* edcodbarra = nullptr;
    QLineEdit* edqtd = nullptr;
    QLineEdit* edunit = nullptr;
    QLineEdit* edDescP = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QGroupBox* gb1 = nullptr;
    QPlainTextEdit* memo_itens = nullptr;
    TEditAlinh* editens = nullptr;
    TEditAlinh* edtotal = nullptr;
    QLabel* P_Tela = nullptr;
    QFrame* P_Cancel = nullptr;
    QLineEdit* editem = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;
    QLabel* lbvenda = nullptr;
    QLabel* lbcaixa = nullptr;
    QLabel* p_loja = nullptr;
    QStatusBar* sb = nullptr;
    QMenu* PopupMenu1 = nullptr;

    // Payment panel.
    QFrame* P_formapagto = nullptr;
    QComboBox* cbformapgto = nullptr;
    QLineEdit* edcliente = nullptr;
    QLabel* lbcliente = nullptr;
    QLabel* lbcodcliente = nullptr;
    QLabel* lbconveniado = nullptr;
    QLineEdit* edconveniado = nullptr;
    QLabel* lbcartao = nullptr;
    QLineEdit* edcartao = nullptr;
    QLabel* lbnomecartao = nullptr;
    QLabel* lbparcelas = nullptr;
    QLineEdit* edparcelas = nullptr;
    QLineEdit* edprazo = nullptr;
    QLineEdit* edintervalo = nullptr;
    QComboBox* cbtipo = nullptr;
    TEditAlinh* edsubtotal = nullptr;
    TEditAlinh* eddescontoR = nullptr;
    TEditAlinh* eddescontoP = nullptr;
    TEditAlinh* edTotalGeral = nullptr;
    TEditAlinh* edvlrpago = nullptr;
    TEditAlinh* edtroco = nullptr;
    // Cheques.
    QGroupBox* gbcheque = nullptr;
    QLineEdit* edbanco = nullptr;
    QLineEdit* edagencia = nullptr;
    QLineEdit* edcc = nullptr;
    QLabel* lbvencto = nullptr;
    QLineEdit* mevencto = nullptr;
    QLabel* lbvalor = nullptr;
    TEditAlinh* edvlrcheque = nullptr;
    QLineEdit* edcheque = nullptr;
    QTableView* DBGrid3 = nullptr;
    // Several kinds.
    QGroupBox* gbformapagto = nullptr;
    QComboBox* cbformapgtoI = nullptr;
    QLineEdit* edparcelasI = nullptr;
    QLineEdit* edclienteI = nullptr;
    QLabel* lbclienteI = nullptr;
    TEditAlinh* edvalorforma = nullptr;
    QTableView* DBGrid4 = nullptr;

signals:
    // The payment is complete and the sale is to be closed (once per
    // payment panel opened).
    void saleClosing(const QString& vendaI);

public slots:
    void FormShow();
    void IniciarVenda();
    void AlterarNumeroUltimaVenda();
    void LimparCaixa();
    void TotalizarVenda();
    void showTotals(const SaleItems::Totals& totals);
    void IncluirItemVenda();
    void FinalizarVenda();
    void AbortarVenda();
    void CancelarItem();
    void bt1Click();
    void bt2Click();
    void FecharVenda();
    // F12 from the quantity, price or discount field: the item on screen is
    // written first, then the payment panel opens.
    void FecharVendaFromItem();
    // F5 from the same fields: the item on screen is written first, then
    // the panel that cancels an item opens.
    void CancelarItemFromItem();
    void Auditoria();
    void ConectarServidor();

    void edcodbarraExit();
    void edqtdExit();
    void edDescPExit();
    void cbformapgtoExit();
    void edclienteExit();
    void edcartaoExit();
    void eddescontoRExit();
    void eddescontoPExit();
    void edTotalGeralEnter();
    void mevenctoEnter();
    void mevenctoExit();
    void edvlrchequeExit();
    void edchequeExit();
    void DBGrid3DblClick();
    void cbformapgtoIExit();
    void edclienteIExit();
    void edvalorformaEnter();
    void edvalorformaExit();
    void edvlrpagoEnter();
    void edvlrpagoExit();
    void edtrocoExit();

protected:
    bool formKeyPress(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildItemEntry();
    void buildCancelPanel();
    void buildPaymentPanel();
    // The payment panel's cheque group and its group of several kinds.
    void buildChequeGroup(QWidget* p);
    void buildKindsGroup(QWidget* p);
    void buildPopupMenu();
    void showTradeName();
    void showPaymentPanel();
    void hidePaymentPanel();
    bool paymentPanelOn() const;
    // The cheque group for `instalments` cheques that cover `total`.
    void openChequeGroup(const QString& kind, int instalments, double total);
    // The cheques cover what they were for: the amount paid, or the part of
    // their kind in a sale paid in several kinds.
    void chequesDone();
    // The kind, instalments and client of the part being entered in the
    // several-kinds group; none, refused on the field, when one is missing.
    std::optional<PaymentEntry::Kind> kindOfPart();
    // Writes the part being entered, of `valor`, and proposes what is left.
    void addKindPart(const PaymentEntry::Kind& kind, int parcelas, double valor);
    // The number, due date and value proposed for the cheque being entered.
    void showProposedCheque();
    void rebuildItemList();
    // The item fields emptied, no product on screen.
    void clearItem();
    // Out of the quantity, price or discount field to the code field, the
    // item on screen written first: false when it was not (the clerk was
    // told why and is left where the refusal put him).
    bool leaveItemFields();
    // Opens another window of the counter by class name.
    void openWindow(const QString& className);
    // The same with the reconnection before and the connection dropped
    // after, the code field focused around it.
    void openCounterWindow(const QString& className, bool focusCodeField = true);
    // A lookup (F10 in a code field, the consult entries) that picks into
    // this window what `target` says.
    void pick(const QString& className, const PickTarget& target);
    std::optional<Salesperson> askSalesperson(SaleOpening& opening);
    void refuseField(QWidget* field, const QString& text, bool error);
    // A discount the sale cannot take (above the subtotal or the maximum),
    // refused on the field it was typed in: true when refused.
    bool refuseDiscount(QWidget* field, const PaymentEntry::Discount& d);
    // The total back to the subtotal, no change shown.
    void clearDiscountEffects();
    // A required field of the payment panel left blank: "Preencha o campo
    // <caption>", the clerk put on it.
    void refuseBlank(QWidget* field, const QString& caption);

    std::unique_ptr<ReconnectStep> reconnectStep_;
    QHash<int, QAction*> keyEntries_;
    bool saleOpen_ = false;
    int itemSeq_ = 0;
    int itemCount_ = 0;
    double saleTotal_ = 0.0;
    int productCode_ = 0;
    bool closing_ = false;
    // A payment split into cheques, and into kinds.
    PaymentEntry::Parts cheques_;
    PaymentEntry::Parts parts_;
    // The kind whose part the cheque group takes in a sale paid in several
    // kinds; none when the cheques pay the sale alone.
    std::optional<PaymentEntry::Kind> chequePart_;
};

} // namespace qv
