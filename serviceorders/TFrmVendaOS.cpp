/*
 * Searches service orders by period, client, number, payment form and cancelled state, and runs
 * commands on the order highlighted in the result. The first showing fills the filter with today's
 * date and runs it. Opening the list or moving in it reloads the items grid below, so the two
 * grids follow each other without the commands taking part. Each command gets its order from the
 * current row, and after a cancellation or a return to the cashier the filter is run again to show
 * the new state.
 */
#include "serviceorders/TFrmVendaOS.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/PeriodChecks.h"
#include "platform/ui/WindowRegistry.h"
#include "serviceorders/OrderBook.h"
#include "serviceorders/OrderCancellation.h"
#include "serviceorders/OrderForm.h"
#include "serviceorders/OrderPickers.h"
#include "serviceorders/OrderQuery.h"
#include "serviceorders/ServiceOrderReport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmVendaOS);

namespace {

using controls::named;

// Creates a named widget and gives it its caption in one expression. T cannot be deduced from the
// arguments and has to be written at the call, and it must have setText, as check boxes and push
// buttons do.
template <class T> T* captioned(QWidget* parent, const char* name, const QString& caption) {
    T* w = named<T>(parent, name);
    w->setText(caption);
    return w;
}

} // namespace

// Lays out the filter fields, the buttons and the two grids and connects them. No query runs here;
// that waits for FormShow, when the payment forms and the dates have been filled in.
TFrmVendaOS::TFrmVendaOS(QWidget* parent)
    : FormBase(parent), list_(dm->ZConnection1, QStringLiteral("qrpedidos")),
      items_(dm->ZConnection1, QStringLiteral("qritens")) {
    setObjectName(QStringLiteral("FrmVendaOS"));
    setWindowTitle(QStringLiteral("Consulta de O.S."));

    medatainicial = named<MaskedDateEdit>(this, "medatainicial");
    medatafinal = named<MaskedDateEdit>(this, "medatafinal");
    medatainicial->setMaximumWidth(90);
    medatafinal->setMaximumWidth(90);
    edcliente = named<QLineEdit>(this, "edcliente");
    edcliente->setMaximumWidth(80);
    lbcliente = named<QLabel>(this, "lbcliente");
    edpedido = named<QLineEdit>(this, "edpedido");
    // The limit of 999999999 allows nine digits and stays below 2147483647, the largest 32-bit
    // int. The validator still lets the field be left blank.
    edpedido->setValidator(new QIntValidator(0, 999999999, edpedido));
    edpedido->setMaximumWidth(120);
    cbformapgto = named<QComboBox>(this, "cbformapgto");
    cbformapgto->setMinimumWidth(220);
    cbcanceladas = captioned<QCheckBox>(this, "cbcanceladas", QStringLiteral("Cancelada(s)"));
    btfiltrar = captioned<QPushButton>(this, "btfiltrar", QStringLiteral("&Filtrar"));
    btimprimir = captioned<QPushButton>(this, "btimprimir", QStringLiteral("Imprimir O.S."));
    btcancelar = captioned<QPushButton>(this, "btcancelar", QStringLiteral("Cancelar"));
    btsair = captioned<QPushButton>(this, "btsair", QStringLiteral("Sair"));

    DBGrid1 = named<QTableView>(this, "DBGrid1");
    auto* grid = new GridBinder(DBGrid1, &list_);
    // Field names and headings are matched by position, so a column must be added to both lists at
    // the same place. Two columns carry the heading "Hora": the first is the order's hour, the
    // second goes with the release date.
    grid->model()->setColumns(
        {QStringLiteral("pedido"), QStringLiteral("cliente"), QStringLiteral("nome"),
         QStringLiteral("data"), QStringLiteral("hora"), QStringLiteral("liberacao"),
         QStringLiteral("horaL"), QStringLiteral("descricao"), QStringLiteral("tecnico"),
         QStringLiteral("total"), QStringLiteral("datapg")},
        {QStringLiteral("O.S."), QStringLiteral("Cliente"), QStringLiteral("Nome do Cliente"),
         QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Liberação"),
         QStringLiteral("Hora"), QStringLiteral("Forma Pagamento"), QStringLiteral("Técnico"),
         QStringLiteral("Vlr. Total"), QStringLiteral("Pago em")});
    list_.setDisplayFormat(QStringLiteral("total"), MoneyPicture());
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Clicking any cell selects the whole row, as the commands act on an order and not on a single
    // value.
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    DBGrid2 = named<QTableView>(this, "DBGrid2");
    auto* itemGrid = new GridBinder(DBGrid2, &items_);
    itemGrid->model()->setColumns({QStringLiteral("nome"), QStringLiteral("qtd"),
                                   QStringLiteral("unit"), QStringLiteral("total")},
                                  {QStringLiteral("Serviço"), QStringLiteral("QTD"),
                                   QStringLiteral("Vlr. Unitário"), QStringLiteral("Vlr. Total")});
    for (const char* c : {"unit", "total"})
        items_.setDisplayFormat(QLatin1String(c), MoneyPicture());
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The call for all columns sets every one of them, so the exception for the first has to
    // follow it. Column 0, the service name, then takes the width the others leave.
    DBGrid2->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    PopupMenu1 = named<QMenu>(this, "PopupMenu1");
    RetornaraoCaixa1 = PopupMenu1->addAction(QStringLiteral("Retornar ao Caixa"));
    RetornaraoCaixa1->setObjectName(QStringLiteral("RetornaraoCaixa1"));

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Período"), this), 0, 0);
    auto* period = new QHBoxLayout;
    period->addWidget(medatainicial);
    period->addWidget(new QLabel(QStringLiteral("à"), this));
    period->addWidget(medatafinal);
    period->addStretch();
    filters->addLayout(period, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("Cliente"), this), 1, 0);
    auto* client = new QHBoxLayout;
    client->addWidget(edcliente);
    client->addWidget(lbcliente, 1);
    client->addWidget(new QLabel(QStringLiteral("F10 consultar Cliente"), this));
    filters->addLayout(client, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("O.S."), this), 2, 0);
    filters->addWidget(edpedido, 2, 1, Qt::AlignLeft);
    filters->addWidget(new QLabel(QStringLiteral("Forma de Pagamento:"), this), 3, 0);
    filters->addWidget(cbformapgto, 3, 1, Qt::AlignLeft);
    filters->addWidget(cbcanceladas, 4, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btfiltrar, btimprimir, btcancelar, btsair})
        buttons->addWidget(b);
    auto* orders = new QGroupBox(QStringLiteral("Ordem de Serviço(s)"), this);
    (new QVBoxLayout(orders))->addWidget(DBGrid1);
    auto* services = new QGroupBox(QStringLiteral("Serviços"), this);
    (new QVBoxLayout(services))->addWidget(DBGrid2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    // Spare height is shared two to one between the orders and their services.
    layout->addWidget(orders, 2);
    layout->addWidget(services, 1);
    resize(900, 600);

    // The start is checked alone, while the end is checked against the start and so needs both
    // fields.
    onExit(medatainicial, [this] { checkPeriodStart(medatainicial); });
    onExit(medatafinal, [this] { checkPeriodEnd(medatainicial, medatafinal); });
    onExit(edcliente, [this] { edclienteExit(); });
    connect(btfiltrar, &QPushButton::clicked, this, &TFrmVendaOS::btfiltrarClick);
    connect(btimprimir, &QPushButton::clicked, this, &TFrmVendaOS::btimprimirClick);
    connect(btcancelar, &QPushButton::clicked, this, &TFrmVendaOS::CancelarOS);
    connect(btsair, &QPushButton::clicked, this, &QDialog::close);
    connect(RetornaraoCaixa1, &QAction::triggered, this, &TFrmVendaOS::RetornaraoCaixaClick);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    // Moving to another row and opening a new result both lead to listMoved. The second matters
    // when a filter finds nothing, as the items of the previous order must then go.
    connect(&list_, &Query::currentChanged, this, &TFrmVendaOS::listMoved);
    connect(&list_, &Query::opened, this, &TFrmVendaOS::listMoved);
}

// Only the first show event sets the filter to today and runs it; hiding and showing the window
// again keeps the clerk's filter and result.
void TFrmVendaOS::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// QDialog passes its accept, its reject and the closing of a visible dialog through here, so the
// connection is closed whichever way the window is left. It belongs to the shared data module, not
// to this window.
void TFrmVendaOS::done(int result) {
    // The next query reconnects.
    dm->ZConnection1.close();
    FormBase::done(result);
}

// F10 is taken over only while the client field has the focus; every other key, and F10 elsewhere,
// goes to the base class.
bool TFrmVendaOS::formKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10 && focusWidget() == edcliente) {
        // The registry does not write back here: the code is typed after.
        orderpickers::consult(orderpickers::kClients, this);
        return true;
    }
    return FormBase::formKeyPress(event);
}

void TFrmVendaOS::FormShow() {
    dialogs::attempt([&] {
        cbformapgto->clear();
        // The blank entry comes first and so becomes the current one, since Qt selects the first
        // item added to an empty combo box. The filter therefore starts with no payment form
        // chosen.
        cbformapgto->addItem(QString());
        cbformapgto->addItems(OrderQuery(*dm).kinds());
        // Today is read once and put in both fields, so the period starts as a single day even if
        // midnight passes in between.
        const QString today = TextOfDate(Clock::today());
        medatainicial->setText(today);
        medatafinal->setText(today);
    });
    btfiltrarClick();
}

void TFrmVendaOS::checkPeriodStart(MaskedDateEdit* start) {
    period::checkStart(start, QStringLiteral("Atenção"));
}

void TFrmVendaOS::checkPeriodEnd(MaskedDateEdit* start, MaskedDateEdit* end) {
    // The options ask that both dates be cleared when the end is earlier than the start, and that
    // a blank start be let through.
    period::checkEnd(start, end, QStringLiteral("Atenção"),
                     {.clearBothWhenEarlier = true, .blankStartPasses = true});
}

// Only shows the client's name beside the code; the filter takes the typed text itself. Blanking
// the field also removes the name, and an unknown code clears it and brings the focus back.
void TFrmVendaOS::edclienteExit() {
    if (edcliente->text().trimmed().isEmpty()) {
        lbcliente->clear();
        return;
    }
    std::optional<ClientInfo> found;
    // On a failed search the method ends here, so that "not found" is said only when the search
    // really ran.
    if (!dialogs::attempt([&] { found = OrderBook(*dm).findClient(edcliente->text()); }))
        return;
    if (found) {
        lbcliente->setText(found->nome);
        return;
    }
    lbcliente->clear();
    dialogs::inform(QStringLiteral("Cliente não Localizado"));
    edcliente->setFocus();
}

// Runs the filter with the fields as they stand. It serves the button, the first showing and the
// refresh after a command, so a refresh also picks up filter fields changed since the last search.
void TFrmVendaOS::btfiltrarClick() {
    // The values are matched by position with the members of OrderFilter. Five of the six are
    // texts, so two of them swapped would still compile and search by the wrong field.
    const OrderFilter filter{cbcanceladas->isChecked(),  edpedido->text(),
                             cbformapgto->currentText(), medatainicial->text(),
                             medatafinal->text(),        edcliente->text()};
    // Opening the list signals listMoved, which loads the items of the highlighted order; nothing
    // more is needed here.
    dialogs::attempt([&] { OrderQuery::open(list_, filter); });
    DBGrid1->setFocus();
}

// Gives the number of the list's current order, or 0 when the list is closed or empty. Callers
// take 0 as nothing to act on and must test for it.
int TFrmVendaOS::highlighted() {
    if (!list_.isActive() || list_.isEmpty())
        return 0;
    return list_.fieldByName(QStringLiteral("pedido")).asInteger();
}

// Without a highlighted order the items are closed, so none remain from an earlier search. The
// plain try block, instead of dialogs::attempt, keeps a failure from raising a message at each row
// the clerk passes.
void TFrmVendaOS::listMoved() {
    const int pedido = highlighted();
    if (pedido == 0) {
        items_.close();
        return;
    }
    // The items only follow the list: a failure here leaves them as they were.
    try {
        Tdm::reopenOn(items_, OrderBook::itemsSql(false), {pedido});
    } catch (const std::exception&) {
    }
}

void TFrmVendaOS::btimprimirClick() {
    const int pedido = highlighted();
    if (pedido == 0)
        return;
    dialogs::attempt([&] {
        ServiceOrderPrint p = OrderForm::printout(*dm, pedido);
        // The printout is built from the stored order, then its total text is replaced by the
        // total of the list's row, so the paper and the grid show the same amount. This has to
        // happen before the report is made from it.
        p.totalText = FormatMoney(list_.fieldByName(QStringLiteral("total")).asFloat());
        ServiceOrderReport report(p);
        report.setCaption(QStringLiteral("Visualizar Impressão"));
        reports::preview(ReportDocument(report), this);
    });
}

// Checks for a refusal, asks, then cancels. The number is taken once at the start, so all three
// steps concern the same order.
void TFrmVendaOS::CancelarOS() {
    const int pedido = highlighted();
    if (pedido == 0)
        return;
    // A deposit whose order stands is refused with nothing asked.
    if (OrderForm::refused([&] { return OrderCancellation(*dm).cancelRefusal(pedido); }))
        return;
    if (!dialogs::confirm(QStringLiteral("Confirma Operação?"), QStringLiteral("Cancelar O.S.")))
        return;
    dialogs::attempt([&] {
        // The outcome decides whether the list is refreshed. Done and NotFound both run the filter
        // again, the latter because the row shown no longer matches an order. The other two
        // explain the refusal and return, leaving the list as it was.
        switch (OrderCancellation(*dm).cancel(pedido, OrderForm::now())) {
        case OrderCancellation::Outcome::Done:
        case OrderCancellation::Outcome::NotFound:
            break;
        case OrderCancellation::Outcome::WrongState:
            dialogs::inform(QStringLiteral("Somente O.S. Paga pode ser Cancelada"));
            return;
        case OrderCancellation::Outcome::TitlesSettled:
            dialogs::inform(OrderCancellation::settledMessage());
            return;
        }
        btfiltrarClick();
    });
}

// Sends a cancelled order back to the cashier. The state is tested before the question and again
// through the outcome of returnToCashier, since it may change while the question is open.
void TFrmVendaOS::RetornaraoCaixaClick() {
    const int pedido = highlighted();
    if (pedido == 0)
        return;
    dialogs::attempt([&] {
        // The state comes from the order itself, not from the list, which shows the moment of the
        // last search. A number with no order behind it passes this test and is left to the calls
        // that follow.
        const std::optional<OrderState> order = OrderBook(*dm).lock(pedido);
        if (order && order->os_i != codes::OrderCancelled) {
            dialogs::message(OrderCancellation::notCancelledMessage(), QString());
            return;
        }
        // An order whose deposit was cancelled is refused with nothing asked.
        if (OrderForm::refused([&] { return OrderCancellation(*dm).returnRefusal(pedido); }))
            return;
        if (!dialogs::confirm(QStringLiteral("Confirma Operação?"),
                              QStringLiteral("Retornar ao Caixa")))
            return;
        // Only WrongState stops here with a message; with any other outcome the filter is run
        // again and shows the order as it now stands.
        if (OrderCancellation(*dm).returnToCashier(pedido, OrderForm::now()) ==
            OrderCancellation::Outcome::WrongState) {
            // Another counter changed it meanwhile.
            dialogs::message(OrderCancellation::notCancelledMessage(), QString());
            return;
        }
        btfiltrarClick();
    });
}

} // namespace qv
