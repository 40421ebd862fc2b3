/*
 * Runs the cashier's till: lists the orders with os_i=2, takes the payment for one of them and
 * shows its receipt. Changing the current row empties the amounts and loads that order's items,
 * while a click also copies the order into chosen_ and proposes its total in cash. From then on
 * the focus drives the work: entering a payment edit may propose the remainder, leaving it
 * recalculates the totals, and leaving the change edit offers to confirm. FecharRecebimento then
 * rebuilds the split from the edits and hands everything over in one request. The cashier's
 * identity is recorded at the first show and put back after an administrator has logged in for a
 * discount.
 */
#include "serviceorders/TFrmVendaRefaturar.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/RowTextColour.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/WindowRegistry.h"
#include "routines/AmountBounds.h"
#include "serviceorders/OrderReceiptReport.h"

#include <QAction>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmVendaRefaturar);

namespace {

// Written to the edits as text, with the decimal comma the clerk types, so a cleared edit shows a
// zero amount instead of standing empty.
const QString kZero = QStringLiteral("0,00");

// Hands the same pointer back, so a widget is created, named and stored in one expression. The
// names matter at run time: the payment split is keyed by them, and FecharRecebimento finds the
// edits through them.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// The caption the form shows beside an edit.
QString captionOf(const QWidget* edit) {
    // QFormLayout::addRow makes the edit the buddy of the label it creates, which is how the
    // caption is found here. An edit outside such a row falls back to its object name, so a
    // refusal message still names something.
    for (const QLabel* label : edit->window()->findChildren<QLabel*>())
        if (label->buddy() == edit)
            return label->text();
    return edit->objectName();
}

} // namespace

// Edits made with editable false show figures this class fills in: subtotal, balance to receive,
// total, paid and change. They still take the focus, and the exit of the change edit depends on
// that.
TEditAlinh* TFrmVendaRefaturar::moneyEdit(const char* name, bool editable) {
    auto* e = named(new TEditAlinh(this), name);
    e->setAlinhamento(TEditAlinh::taRightJustify);
    e->setReadOnly(!editable);
    e->setText(kZero);
    return e;
}

// Both queries are bound to the connection of dm in the initialiser list, so the data module must
// exist before this window is created.
TFrmVendaRefaturar::TFrmVendaRefaturar(QWidget* parent)
    : FormBase(parent), venda_(dm->ZConnection1, QStringLiteral("venda")),
      movvenda_(dm->ZConnection1, QStringLiteral("movvenda")) {
    setObjectName(QStringLiteral("FrmVendaRefaturar"));
    setWindowTitle(QStringLiteral("Caixa"));
    // A fixed frame with the system menu only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    DBGrid1 = named(new QTableView(this), "DBGrid1");
    auto* listGrid = new GridBinder(DBGrid1, &venda_);
    listGrid->model()->setColumns(
        {QStringLiteral("pedido"), QStringLiteral("total"), QStringLiteral("hora"),
         QStringLiteral("data"), QStringLiteral("nome")},
        {QStringLiteral("O.S."), QStringLiteral("Total"), QStringLiteral("Hora"),
         QStringLiteral("Data"), QStringLiteral("Cliente")});
    // The picture pads the number on screen only, 37 showing as 0037; the code still reads pedido
    // as an integer.
    venda_.setDisplayFormat(QStringLiteral("pedido"), QStringLiteral("0000"));
    venda_.setDisplayFormat(QStringLiteral("total"), MoneyPicture());
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Orders dated before today in red, the others in black.
    DBGrid1->setItemDelegate(new RowTextColour(
        [this](int row) {
            // A missing column or an unreadable date gives an invalid QDate, and the row stays
            // black. On 10 March an order of 9 March is red and one of 10 March is black.
            const Field* data = venda_.findField(QStringLiteral("data"));
            const QDate d = data ? venda_.valueAt(row, data->index()).toDate() : QDate();
            return d.isValid() && d < Clock::today() ? QColor(Qt::red) : QColor(Qt::black);
        },
        DBGrid1));
    DBGrid1->setToolTip(
        QStringLiteral("Pressione F5 para Atualizar | DELETE para Excluir o Registro"));
    // Without tracking, mouse moves arrive only while a button is held. The filter goes on the
    // viewport because that is the widget of an item view that receives the mouse events.
    DBGrid1->setMouseTracking(true);
    DBGrid1->viewport()->installEventFilter(this);
    // This policy makes Qt emit customContextMenuRequested, which the connection to PopupMenu1
    // below relies on.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    DBGrid2 = named(new QTableView(this), "DBGrid2");
    auto* itemGrid = new GridBinder(DBGrid2, &movvenda_);
    itemGrid->model()->setColumns({QStringLiteral("nome"), QStringLiteral("total")},
                                  {QStringLiteral("Serviço"), QStringLiteral("Valor")});
    movvenda_.setDisplayFormat(QStringLiteral("total"), MoneyPicture());
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    edValSubtotal = moneyEdit("edValSubtotal", false);
    edValDesconto = moneyEdit("edValDesconto", true);
    edareceber = moneyEdit("edareceber", false);
    edValTotal = moneyEdit("edValTotal", false);
    edValDinheiro = moneyEdit("edValDinheiro", true);
    eddeposito = moneyEdit("eddeposito", true);
    edValDebito = moneyEdit("edValDebito", true);
    edValCredito = moneyEdit("edValCredito", true);
    edfaturado = moneyEdit("edfaturado", true);
    edValCheque = moneyEdit("edValCheque", true);
    edValPago = moneyEdit("edValPago", false);
    edValTroco = moneyEdit("edValTroco", false);

    // The six payment kinds come before the change, whose exit offers to
    // confirm the payment.
    const QList<QWidget*> tabOrder{DBGrid1,       edValDinheiro, eddeposito,  edValDebito,
                                   edValCredito,  edfaturado,    edValCheque, edValTroco,
                                   edValDesconto, edValSubtotal, edValTotal,  edValPago,
                                   DBGrid2,       edareceber};
    // Each call links one neighbouring pair, so the 14 widgets need 13 calls; testing i + 1 keeps
    // the last pair inside the list.
    for (qsizetype i = 0; i + 1 < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    AtualizarServios1 =
        named(PopupMenu1->addAction(QStringLiteral("Atualizar Serviços")), "AtualizarServios1");
    PopupMenu1->addSeparator();
    Consulta1 = named(PopupMenu1->addAction(QStringLiteral("Consulta")), "Consulta1");
    Sangria1 = named(PopupMenu1->addAction(QStringLiteral("Sangria")), "Sangria1");
    Relatrio1 = named(PopupMenu1->addAction(QStringLiteral("Relatório")), "Relatrio1");
    PopupMenu1->addSeparator();
    LocalizarCliente1 =
        named(PopupMenu1->addAction(QStringLiteral("Localizar Cliente")), "LocalizarCliente1");
    connect(AtualizarServios1, &QAction::triggered, this,
            &TFrmVendaRefaturar::AtualizarServios1Click);
    connect(Consulta1, &QAction::triggered, this, &TFrmVendaRefaturar::Consulta1Click);
    connect(Sangria1, &QAction::triggered, this, &TFrmVendaRefaturar::Sangria1Click);
    connect(Relatrio1, &QAction::triggered, this, &TFrmVendaRefaturar::Relatrio1Click);
    connect(LocalizarCliente1, &QAction::triggered, this,
            &TFrmVendaRefaturar::LocalizarCliente1Click);
    // For a scroll area the requested point is in viewport coordinates, so it is mapped from the
    // viewport; mapping from the grid itself would shift the menu by the header's height.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    connect(DBGrid1, &QTableView::clicked, this, &TFrmVendaRefaturar::DBGrid1CellClick);
    // A row change and a closed query share one handler, so neither can leave the amounts or items
    // of an earlier order on screen. Choosing an order for payment is left to the click.
    connect(&venda_, &Query::currentChanged, this, &TFrmVendaRefaturar::dsvendaDataChange);
    connect(&venda_, &Query::closed, this, &TFrmVendaRefaturar::dsvendaDataChange);

    auto* values = new QFormLayout;
    values->addRow(QStringLiteral("Sub-Total R$"), edValSubtotal);
    values->addRow(QStringLiteral("Desconto R$"), edValDesconto);
    values->addRow(QStringLiteral("A Receber"), edareceber);
    values->addRow(QStringLiteral("Total R$"), edValTotal);
    values->addRow(QStringLiteral("Dinheiro R$"), edValDinheiro);
    values->addRow(QStringLiteral("PIX/Transf."), eddeposito);
    values->addRow(QStringLiteral("Cartão Débito R$"), edValDebito);
    values->addRow(QStringLiteral("Cartão Crédito R$"), edValCredito);
    values->addRow(QStringLiteral("Faturado"), edfaturado);
    values->addRow(QStringLiteral("Cheque AV R$"), edValCheque);
    values->addRow(QStringLiteral("Total Pago R$"), edValPago);
    values->addRow(QStringLiteral("Troco R$"), edValTroco);
    auto* left = new QVBoxLayout;
    left->addWidget(DBGrid1, 3);
    left->addWidget(DBGrid2, 2);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addLayout(values, 1);
    setFixedSize(900, 560);

    // The lambdas capture e by value: it is a loop variable, and a reference to it would dangle by
    // the time the focus events come.
    for (TEditAlinh* e :
         {edValDinheiro, eddeposito, edValDebito, edValCredito, edfaturado, edValCheque}) {
        onEnter(e, [this, e] { PreencherRestante(e); });
        onExit(e, [this, e] { paymentExit(e); });
    }
    onExit(edValDesconto, [this] { edValDescontoExit(); });
    onExit(edValSubtotal, [this] {
        if (!amountRefused(edValSubtotal))
            RecalcularTotais(edValSubtotal);
    });
    onExit(edValTroco, [this] { edValTrocoExit(); });
}

// Covers a window destroyed without passing through done(). A second call does no harm, since
// restoreCashier compares before it changes anything.
TFrmVendaRefaturar::~TFrmVendaRefaturar() {
    restoreCashier();
}

void TFrmVendaRefaturar::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    // FormShow must run only once. On a later show the session might hold an administrator, who
    // would then be recorded as the cashier to go back to.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmVendaRefaturar::done(int result) {
    // An administrator let in for a discount leaves with the window.
    restoreCashier();
    FormBase::done(result);
}

// Does nothing until FormShow has stored a name, because cashier_ is empty before that. The access
// user is put back first and the displayed name compared afterwards, so the name ends right
// whatever the login leaves there.
void TFrmVendaRefaturar::restoreCashier() {
    // Both names go back: the rights to the user who gave the password
    // before, panel 3 to the name it showed.
    if (!cashier_.isEmpty() && session().accessUser() != cashierAccess_)
        session().logIn(cashierAccess_);
    if (!cashier_.isEmpty() && session().userName() != cashier_)
        session().setUserName(cashier_);
}

bool TFrmVendaRefaturar::eventFilter(QObject* watched, QEvent* event) {
    // Only the first mouse move over the list replaces the hint; hintChanged_ then keeps the
    // filter from setting it again on every move. The event still goes on to the base class.
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseMove && !hintChanged_) {
        hintChanged_ = true;
        DBGrid1->setToolTip(QStringLiteral("Pressione F3 para Localizar o Cliente\rPressione F5 "
                                           "para Atualizar\rPressione DELETE para Excluir o "
                                           "Registro"));
    }
    return FormBase::eventFilter(watched, event);
}

// The cashier is recorded before the list is loaded, because loading can reach dsvendaDataChange,
// which calls restoreCashier and needs both names.
void TFrmVendaRefaturar::FormShow() {
    cashier_ = session().userName();
    cashierAccess_ = session().accessUser();
    AtualizarServios1Click();
}

bool TFrmVendaRefaturar::formKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        QWidget* f = focusWidget();
        const QList<QWidget*> clears{DBGrid1,     edValDinheiro, eddeposito,
                                     edValDebito, edValCredito,  edfaturado,
                                     edValCheque, edValPago,     edValTroco};
        // The amounts are cleared before the focus moves. Leaving the change edit runs
        // edValTrocoExit, which then reads 0 as paid and asks nothing; in the other order Escape
        // could bring up the payment question.
        if (clears.contains(f)) {
            LimparValores();
            DBGrid1->setFocus();
        }
        // Escape counts as handled even when the focus is elsewhere, as in the discount edit, so
        // it does not reach the base class from this window.
        return true;
    }
    return FormBase::formKeyPress(event);
}

void TFrmVendaRefaturar::AtualizarServios1Click() {
    dialogs::attempt([&] {
        // The join lists an order only if its client exists. The time is cut to its first five
        // characters, 14:05:30 becoming 14:05, and the order by name puts a client's orders
        // together.
        Tdm::reopenOn(venda_,
                      {QStringLiteral("select P.cliente,C.nome,P.pedido,P.os_i,"
                                      "left(P.hora,5) as hora,P.data,P.total"),
                       QStringLiteral("from pedidos P, clientes C"),
                       QStringLiteral("where (P.cliente=C.codigo)"),
                       QStringLiteral("and (P.os_i=2)"), QStringLiteral("order by C.nome")});
    });
}

void TFrmVendaRefaturar::dsvendaDataChange() {
    // Another order on screen: what was typed for the last one goes.
    LimparValores();
    amounts_.clearSplit();
    openBalance_ = 0.0;
    // Only DBGrid1CellClick sets this again. Until then edValTrocoExit returns at once, so no
    // payment can be confirmed for an order that was merely passed over in the list.
    chosen_.reset();
    restoreCashier();
    // With no current order there is no number to bind, and the item grid is closed so that it
    // does not keep showing the last order's services.
    if (!venda_.isActive() || venda_.isEmpty()) {
        movvenda_.close();
        return;
    }
    const int pedido = venda_.fieldByName(QStringLiteral("pedido")).asInteger();
    dialogs::attempt([&] {
        Tdm::reopenOn(movvenda_,
                      {QStringLiteral("select M.total,P.nome"),
                       QStringLiteral("from movpedido M, produtos P"),
                       QStringLiteral("where M.produto=P.codigo"),
                       QStringLiteral("and M.venda = :venda")},
                      {pedido});
    });
}

// Makes the current order the one to be paid. The clearing done on a row change is repeated here
// because a click on the row that is already current need not signal a change.
void TFrmVendaRefaturar::DBGrid1CellClick() {
    if (!venda_.isActive() || venda_.isEmpty())
        return;
    LimparValores();
    amounts_.clearSplit();
    openBalance_ = 0.0;
    // An administrator let in for the last order's discount gives way.
    restoreCashier();
    // The order is copied instead of being read again at confirmation, so the receipt request does
    // not depend on where the query stands by then.
    Chosen c;
    c.pedido = venda_.fieldByName(QStringLiteral("pedido")).asInteger();
    c.cliente = venda_.fieldByName(QStringLiteral("cliente")).asInteger();
    c.nome = venda_.fieldByName(QStringLiteral("nome")).asString();
    c.total = venda_.fieldByName(QStringLiteral("total")).asFloat();
    chosen_ = c;
    // If the balance cannot be read, the method stops before proposing anything and the amounts
    // stay at zero.
    if (!dialogs::attempt([&] { openBalance_ = CashierAmounts::openBalance(*dm, c.cliente); }))
        return;
    // The open titles stay open here: they are shown, not collected.
    if (openBalance_ > 0.0)
        edareceber->setText(CashierAmounts::text(openBalance_));
    // The whole order is proposed in cash: an order of 150,00 puts 150,00 in the subtotal, the
    // total and the cash edit. The totals are recalculated before the focus moves, because
    // entering the cash edit runs PreencherRestante, which reads the paid amount.
    const QString total = CashierAmounts::text(c.total);
    edValSubtotal->setText(total);
    edValTotal->setText(total);
    edValDinheiro->setText(total);
    RecalcularTotais(edValDinheiro);
    edValDinheiro->setFocus();
}

// Resets the texts only. The chosen order, the kept split and the open balance are left alone, so
// callers that change orders must reset those themselves.
void TFrmVendaRefaturar::LimparValores() {
    for (TEditAlinh* e :
         {edValSubtotal, edValDesconto, edareceber, edValTotal, edValDinheiro, eddeposito,
          edValDebito, edValCredito, edfaturado, edValCheque, edValPago, edValTroco})
        e->setText(kZero);
}

// Works from the texts on screen: subtotal, discount and the six payments go in; total, paid and
// change come out. The open balance in edareceber is not read, so it never enters the total.
// Callers check the typed amount first, since nothing is refused here.
void TFrmVendaRefaturar::RecalcularTotais(TEditAlinh* trigger) {
    CashierAmounts::Amounts a;
    a.subtotal = CashierAmounts::LerValor(edValSubtotal->text());
    a.desconto = CashierAmounts::LerValor(edValDesconto->text());
    a.dinheiro = CashierAmounts::LerValor(edValDinheiro->text());
    a.deposito = CashierAmounts::LerValor(eddeposito->text());
    a.credito = CashierAmounts::LerValor(edValCredito->text());
    a.debito = CashierAmounts::LerValor(edValDebito->text());
    a.faturado = CashierAmounts::LerValor(edfaturado->text());
    a.cheque = CashierAmounts::LerValor(edValCheque->text());
    const CashierAmounts::Totals t = CashierAmounts::totals(a);
    edValTotal->setText(CashierAmounts::text(t.total));
    edValPago->setText(CashierAmounts::text(t.pago));
    edValTroco->setText(CashierAmounts::text(t.troco));
    // The edit just left is rewritten in the common money format. Callers pass null when no single
    // edit caused the change.
    if (trigger)
        trigger->setText(CashierAmounts::text(CashierAmounts::LerValor(trigger->text())));
}

// Runs on entering a payment edit and offers an amount worked out from its own value, the total
// and what is paid so far. Without a proposal the text is left as it was.
void TFrmVendaRefaturar::PreencherRestante(TEditAlinh* edit) {
    // A text refused as no amount stays for the clerk to mend.
    if (!edit->text().trimmed().isEmpty() &&
        !TypedMoneyRefusal(captionOf(edit), edit->text()).isEmpty())
        return;
    const std::optional<double> proposal = CashierAmounts::remaining(
        CashierAmounts::LerValor(edit->text()), CashierAmounts::LerValor(edValTotal->text()),
        CashierAmounts::LerValor(edValPago->text()));
    if (!proposal)
        return;
    edit->setText(CashierAmounts::text(*proposal));
    // The proposal is selected, 50 characters being more than these amounts take, so the first key
    // typed replaces it.
    edit->setSelection(0, 50);
}

bool TFrmVendaRefaturar::amountRefused(TEditAlinh* edit) {
    if (edit->text().trimmed().isEmpty())
        return false;
    // Two decimals at most, from 0 to 999.999.999,99: neither a payment nor
    // the discount is ever below zero.
    const QString refusal = TypedMoneyRefusal(captionOf(edit), edit->text());
    // An empty refusal means the amount is acceptable; otherwise the text is the message for the
    // clerk, already carrying the caption.
    if (refusal.isEmpty())
        return false;
    refuse(edit, refusal);
    return true;
}

void TFrmVendaRefaturar::paymentExit(TEditAlinh* edit) {
    if (amountRefused(edit))
        return;
    // The recalculation rewrites the edit first, so the split keeps the same amount the clerk
    // sees. A refused text has returned above and reaches neither the totals nor the split.
    RecalcularTotais(edit);
    amounts_.keepSplit(edit->objectName(), CashierAmounts::LerValor(edit->text()));
}

void TFrmVendaRefaturar::edValDescontoExit() {
    if (amountRefused(edValDesconto))
        return;
    const double discount = CashierAmounts::LerValor(edValDesconto->text());
    const double subtotal = CashierAmounts::LerValor(edValSubtotal->text());
    // Stays empty when the lookup fails, which is told apart from the three answers; the method
    // then leaves the discount and totals untouched.
    std::optional<CashierAmounts::Discount> check;
    dialogs::attempt([&] {
        // The access user's rights are looked up only for a discount above zero, as the && stops
        // at the first false operand.
        check = CashierAmounts::checkDiscount(
            discount, subtotal, CashierAmounts::maxDiscount(*dm),
            discount > 0.0 && CashierAmounts::fullFinancialAccess(*dm, session().accessUser()));
    });
    if (!check)
        return;
    switch (*check) {
    case CashierAmounts::Discount::Invalid:
        dialogs::message(QStringLiteral("Desconto inválido!"), QString());
        edValDesconto->setFocus();
        return;
    case CashierAmounts::Discount::Accepted:
        if (discount > 0.0) {
            // The decision has been made with the current user's rights, so an administrator is
            // logged out here and the payment goes on in the cashier's name.
            restoreCashier();
            for (TEditAlinh* e : {edValDinheiro, edValCredito, edValDebito, edValCheque})
                e->setText(kZero);
            // The recalculation must precede the focus change: entering the cash edit proposes a
            // remainder from the total and the paid amount, which have to reflect the discount
            // already. A discount of zero skips this block and keeps the payments typed.
            RecalcularTotais(nullptr);
            edValDinheiro->setFocus();
        }
        break;
    case CashierAmounts::Discount::AboveMaximum:
        if (dialogs::message(QStringLiteral("Desconto Superior ao Permitido.\rDeseja Prosseguir?"),
                             QStringLiteral("Atenção! Contate a Gerência"), DialogIcon::Question,
                             DialogButtons::YesNo, DialogResult::Yes) == DialogResult::Yes)
            WindowRegistry::open(QStringLiteral("TFrmWelcome"), this,
                                 QStringLiteral("Login Administrador"));
        // Whether or not the login was opened, the clerk returns to the discount. Leaving the edit
        // again repeats the check with the rights of whoever is then logged in, which is how an
        // administrator's login takes effect.
        edValDesconto->setFocus();
        edValDesconto->selectAll();
        break;
    }
    RecalcularTotais(edValDesconto);
}

void TFrmVendaRefaturar::edValTrocoExit() {
    const double paid = CashierAmounts::LerValor(edValPago->text());
    const double total = CashierAmounts::LerValor(edValTotal->text());
    // The question needs a chosen order, something paid and a payment that covers the total. With
    // a total of 80,00, a paid amount of 100,00 or exactly 80,00 asks, while 79,99 lets the focus
    // pass.
    if (!chosen_ || paid <= 0.0 || total > paid)
        return;
    if (dialogs::message(QStringLiteral("Confirma Pagamento ?"), QStringLiteral("Caixa"),
                         DialogIcon::Question, DialogButtons::YesNo,
                         DialogResult::No) != DialogResult::Yes) {
        // After a No the focus stays on the change edit, so leaving it asks again; Escape gets out
        // by clearing the amounts.
        edValTroco->setFocus();
        return;
    }
    FecharRecebimento();
}

// Expects chosen_ to be set, as it is dereferenced below without a test; edValTrocoExit, its
// caller, makes sure of that.
void TFrmVendaRefaturar::FecharRecebimento() {
    // Nothing is received while an amount reads as no number.
    for (TEditAlinh* e : {edValSubtotal, edValDesconto, edValDinheiro, eddeposito, edValDebito,
                          edValCredito, edfaturado, edValCheque})
        if (amountRefused(e))
            return;
    // The split is made again from the edits as they stand now.
    amounts_.clearSplit();
    // The edits are found by object name, so a name in paymentEdits() that no edit bears is passed
    // over silently. Renaming an edit would drop its payment from the split.
    for (const QString& name : CashierAmounts::paymentEdits())
        if (auto* e = findChild<TEditAlinh*>(name))
            amounts_.keepSplit(name, CashierAmounts::LerValor(e->text()));
    OrderReceipt::Request r;
    r.pedido = chosen_->pedido;
    r.nome = chosen_->nome;
    // This is the order's own total as it was at the click, while totalText carries the figure on
    // screen, worked out from the subtotal and discount.
    r.total = chosen_->total;
    r.subtotalText = edValSubtotal->text();
    r.descontoText = edValDesconto->text();
    r.totalText = edValTotal->text();
    r.dinheiroText = edValDinheiro->text();
    r.depositoText = eddeposito->text();
    r.creditoText = edValCredito->text();
    r.debitoText = edValDebito->text();
    r.chequeText = edValCheque->text();
    r.faturadoText = edfaturado->text();
    r.pagoText = edValPago->text();
    r.trocoText = edValTroco->text();
    r.split = amounts_.split();
    r.operador = session().userName();
    OrderReceipt::Receipt receipt;
    // A failure ends here without a receipt. The list is read again so that the clerk goes on from
    // the orders as the database now has them.
    if (!dialogs::attempt([&] { receipt = OrderReceipt(*dm).FecharRecebimento(r); })) {
        AtualizarServios1Click();
        DBGrid1->setFocus();
        return;
    }
    // Received and committed: the receipt is only shown now.
    OrderReceiptReport report(receipt);
    reports::preview(ReportDocument(report), this);
    LimparValores();
    movvenda_.close();
    AtualizarServios1Click();
    DBGrid1->setFocus();
}

void TFrmVendaRefaturar::openByName(const QString& className) {
    // The target is given as text, so this window needs no header of the windows it opens; the
    // name must match the registered class exactly.
    WindowRegistry::open(className, this);
}

void TFrmVendaRefaturar::Consulta1Click() {
    openByName(QStringLiteral("TFrmVendaOS"));
}

void TFrmVendaRefaturar::Sangria1Click() {
    openByName(QStringLiteral("TFrmSangria"));
}

void TFrmVendaRefaturar::Relatrio1Click() {
    openByName(QStringLiteral("TFrmFechamentoOS"));
}

void TFrmVendaRefaturar::LocalizarCliente1Click() {
    const std::optional<QString> name = dialogs::inputBox(
        QStringLiteral("Digite o Nome do Cliente"), QStringLiteral("Localizar Cliente"));
    // A cancelled input box gives no value and leaves the window as it was, amounts included.
    if (!name)
        return;
    // Part of a name is enough and case does not matter, so mar can find Maria. The search only
    // moves the current row; the order found must still be clicked before it can be paid.
    if (venda_.isActive())
        venda_.locate(QStringLiteral("nome"), *name,
                      LocateOption::CaseInsensitive | LocateOption::PartialKey);
    LimparValores();
    DBGrid1->setFocus();
}

} // namespace qv
