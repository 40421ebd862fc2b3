/*
 * Takes in a service order step by step and manages the list of orders in progress beside it.
 * Starting a new order obtains its number, and that number, kept in `pedido_`, ties together the
 * item, total and save calls that follow. Most work hangs on focus: leaving the client or the
 * service looks it up, leaving the price adds the item, leaving the deposit works out the balance.
 * `total_` is read again after each change of items and must be current before a balance is shown.
 * Saving, starting or removing an order reloads the list, and clicking a row there loads that
 * order into the fields.
 */
#include "serviceorders/TFrmPreVenda.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/RowTextColour.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "routines/AmountBounds.h"
#include "routines/TypedCode.h"
#include "serviceorders/OrderPickers.h"
#include "serviceorders/ServiceOrderReport.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmPreVenda);

namespace {

// Both texts name the field to the routines that read and refuse typed amounts. Sharing one
// constant keeps the exit check, the balance and the save speaking of the same field.
const QString kDepositField = QStringLiteral("Sinal R$");
const QString kQuantityField = QStringLiteral("QTD");

// Returns the pointer it was given, with its own type, so that a widget can be created, named and
// assigned in one expression. The name goes through QLatin1String and so has to stay within
// Latin-1.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

// Builds the widgets, then the signal and focus handlers, and closes the entry areas last. Nothing
// is queried here: `list_` and `items_` are only tied to the data module's connection, and the
// first showing loads the list.
TFrmPreVenda::TFrmPreVenda(QWidget* parent)
    : FormBase(parent), entry_(*dm), list_(dm->ZConnection1, QStringLiteral("qrlista")),
      items_(dm->ZConnection1, QStringLiteral("qritens")) {
    setObjectName(QStringLiteral("FrmPreVenda"));
    setWindowTitle(QStringLiteral("Ordem de Serviço"));

    gbcabecalho = named(new QGroupBox(this), "gbcabecalho");
    auto* head = new QFormLayout(gbcabecalho);
    lbpedido = named(new QLabel(gbcabecalho), "lbpedido");
    head->addRow(QStringLiteral("Nº O.S. :"), lbpedido);
    edcliente = named(new QLineEdit(gbcabecalho), "edcliente");
    lbcliente = named(new QLabel(gbcabecalho), "lbcliente");
    auto* clientRow = new QHBoxLayout;
    clientRow->addWidget(edcliente);
    clientRow->addWidget(lbcliente, 1);
    clientRow->addWidget(new QLabel(QStringLiteral("F10 consultar"), gbcabecalho));
    head->addRow(QStringLiteral("Cliente"), clientRow);
    lbdata = named(new QLabel(gbcabecalho), "lbdata");
    lbhora = named(new QLabel(gbcabecalho), "lbhora");
    lbfone = named(new QLabel(gbcabecalho), "lbfone");
    head->addRow(QStringLiteral("Data :"), lbdata);
    head->addRow(QStringLiteral("Hora :"), lbhora);
    head->addRow(QStringLiteral("Telefone:"), lbfone);
    cbtipo = named(new QComboBox(gbcabecalho), "cbtipo");
    cbtipo->setEditable(true);
    cbtipo->addItems({QStringLiteral("1-NA LOJA"), QStringLiteral("2-ÓTICA")});
    // lineEdit() is null on a combo box that is not editable, so setEditable(true) has to come
    // first.
    cbtipo->lineEdit()->setValidator(new UpperCaseValidator(cbtipo));
    head->addRow(QStringLiteral("Tipo:"), cbtipo);

    gbitens = named(new QGroupBox(this), "gbitens");
    auto* itemRow = new QHBoxLayout(gbitens);
    edservico = named(new QLineEdit(gbitens), "edservico");
    edservico->setMaxLength(30);
    edservico->setValidator(new UpperCaseValidator(edservico));
    lbservico = named(new QLabel(gbitens), "lbservico");
    edqtd = named(new QLineEdit(gbitens), "edqtd");
    edunit = named(new TEditAlinh(gbitens), "edunit");
    edunit->setAlinhamento(TEditAlinh::taRightJustify);
    itemRow->addWidget(new QLabel(QStringLiteral("Serviço"), gbitens));
    itemRow->addWidget(edservico);
    itemRow->addWidget(lbservico, 1);
    itemRow->addWidget(new QLabel(QStringLiteral("F10 consultar"), gbitens));
    itemRow->addWidget(new QLabel(QStringLiteral("QTD"), gbitens));
    itemRow->addWidget(edqtd);
    itemRow->addWidget(new QLabel(QStringLiteral("Valor Unitário"), gbitens));
    itemRow->addWidget(edunit);
    // A long service name takes what is left of the row; the quantity and
    // the price keep the room of their values.
    lbservico->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With the Ignored policy the label's own size hint no longer counts, so a long name cannot
    // widen the window. This minimum, half the width of the widest name, keeps the label from
    // being squeezed away.
    lbservico->setMinimumWidth(fontMetrics().horizontalAdvance(widest::name) / 2);
    fitToText(edservico, widest::code);
    fitToText(edqtd, QStringLiteral("9.999"));
    fitToText(edunit, widest::money);

    DBGrid2 = named(new QTableView(this), "DBGrid2");
    auto* itemGrid = new GridBinder(DBGrid2, &items_);
    // The two lists run in parallel: field names first, headings second. A column added to one
    // needs its counterpart at the same position in the other, and a width in the fitColumns call
    // below.
    itemGrid->model()->setColumns({QStringLiteral("nome"), QStringLiteral("qtd"),
                                   QStringLiteral("unit"), QStringLiteral("total")},
                                  {QStringLiteral("Serviço"), QStringLiteral("QTD"),
                                   QStringLiteral("Vlr. Unitário"), QStringLiteral("Vlr. Total")});
    for (const char* c : {"qtd", "unit", "total"})
        items_.setDisplayFormat(QLatin1String(c), MoneyPicture());
    // The grid only shows the items. Adding goes through edunitExit and removing through
    // DBGrid2DblClick, which also keep the total and the balance in step.
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fitColumns(DBGrid2, {stretchColumn(widest::name), fixedColumn(QStringLiteral("9.999,99")),
                         fixedColumn(widest::money), fixedColumn(widest::money)});

    gbobs = named(new QGroupBox(this), "gbobs");
    auto* notes = new QFormLayout(gbobs);
    mmobs = named(new QPlainTextEdit(gbobs), "mmobs");
    notes->addRow(QStringLiteral("Análise do Produto"), mmobs);
    edtotal = named(new TEditAlinh(gbobs), "edtotal");
    edsinal = named(new TEditAlinh(gbobs), "edsinal");
    edsaldo = named(new TEditAlinh(gbobs), "edsaldo");
    for (TEditAlinh* e : {edtotal, edsinal, edsaldo})
        e->setAlinhamento(TEditAlinh::taRightJustify);
    // Total and balance are results, written by SumOrderItems and by the deposit handlers; of the
    // three amounts, the deposit is the one typed.
    edtotal->setReadOnly(true);
    edsaldo->setReadOnly(true);
    notes->addRow(QStringLiteral("Total R$"), edtotal);
    notes->addRow(QStringLiteral("Sinal R$"), edsinal);
    notes->addRow(QStringLiteral("Saldo R$"), edsaldo);
    medatap = named(new QLineEdit(gbobs), "medatap");
    medatap->setInputMask(QStringLiteral("99/99/9999"));
    mehorap = named(new QLineEdit(gbobs), "mehorap");
    mehorap->setInputMask(OrderForm::timeMask());
    notes->addRow(QStringLiteral("Previsão"), medatap);
    notes->addRow(QStringLiteral("Hora"), mehorap);
    btgravar = named(new QPushButton(QStringLiteral("Gravar O.S."), gbobs), "btgravar");
    // In a dialog a push button is auto-default unless told otherwise, and Enter pressed in a
    // field could then set off the save.
    btgravar->setAutoDefault(false);
    notes->addRow(btgravar);

    DBGrid1 = named(new QTableView(this), "DBGrid1");
    auto* listGrid = new GridBinder(DBGrid1, &list_);
    listGrid->model()->setColumns(
        {QStringLiteral("nome"), QStringLiteral("datap"), QStringLiteral("horap"),
         QStringLiteral("liberacao"), QStringLiteral("horaL")},
        {QStringLiteral("Nome do Cliente"), QStringLiteral("Previsão"), QStringLiteral("Hora"),
         QStringLiteral("Liberado"), QStringLiteral("Hora")});
    list_.setEditMask(QStringLiteral("horap"), OrderForm::timeMask());
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fitColumns(DBGrid1, {stretchColumn(widest::name), fixedColumn(widest::date),
                         fixedColumn(widest::hourMinute), fixedColumn(widest::date),
                         fixedColumn(widest::hourMinute)});
    // The list's rows in the colour of their state: black while new, red in
    // service, blue at the cashier.
    DBGrid1->setItemDelegate(new RowTextColour(
        [this](int row) {
            // The state is taken from the row being painted, not from the current row of the list.
            // If the dataset has no such field, -1 stands in for the state.
            const Field* state = list_.findField(QStringLiteral("os_i"));
            const int os = state ? list_.valueAt(row, state->index()).toInt() : -1;
            return os == codes::OrderAtCashier ? QColor(Qt::blue)
                   : os == codes::OrderOpen    ? QColor(Qt::red)
                                               : QColor(Qt::black);
        },
        DBGrid1));
    // This policy makes the grid emit customContextMenuRequested, which the popup handler below
    // depends on. For a scroll area the position arrives in viewport coordinates, hence the
    // mapping through viewport() there.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* listBox =
        named(new QGroupBox(QStringLiteral("Clientes  em  Atendimento"), this), "gblista");
    (new QVBoxLayout(listBox))->addWidget(DBGrid1);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    NovaOS1 = named(PopupMenu1->addAction(QStringLiteral("Nova O.S.")), "NovaOS1");
    IniciarAtendimentoOS1 = named(PopupMenu1->addAction(QStringLiteral("Iniciar Atendimento O.S.")),
                                  "IniciarAtendimentoOS1");
    ImprimirOS1 = named(PopupMenu1->addAction(QStringLiteral("Imprimir O.S.")), "ImprimirOS1");
    ExcluirOS1 = named(PopupMenu1->addAction(QStringLiteral("Excluir O.S.")), "ExcluirOS1");
    LocalizarCliente1 =
        named(PopupMenu1->addAction(QStringLiteral("Localizar Cliente")), "LocalizarCliente1");
    connect(NovaOS1, &QAction::triggered, this, &TFrmPreVenda::NovaOSClick);
    connect(IniciarAtendimentoOS1, &QAction::triggered, this,
            &TFrmPreVenda::IniciarAtendimentoClick);
    connect(ImprimirOS1, &QAction::triggered, this, &TFrmPreVenda::ImprimirOSClick);
    connect(ExcluirOS1, &QAction::triggered, this, &TFrmPreVenda::ExcluirOSClick);
    connect(LocalizarCliente1, &QAction::triggered, this, &TFrmPreVenda::LocalizarClienteClick);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    // Qt emits clicked for the left button, so opening the menu with the right one does not load
    // the row into the fields. The menu commands therefore read the order from `list_`.
    connect(DBGrid1, &QTableView::clicked, this, &TFrmPreVenda::DBGrid1CellClick);
    connect(DBGrid2, &QTableView::doubleClicked, this, &TFrmPreVenda::DBGrid2DblClick);
    connect(btgravar, &QPushButton::clicked, this, &TFrmPreVenda::btgravarClick);

    auto* status = new QStatusBar(this);
    status->addWidget(new QLabel(QStringLiteral("Pressione:"), status));
    status->addWidget(new QLabel(QStringLiteral("ESC para Sair"), status));

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(gbcabecalho);
    left->addWidget(gbitens);
    left->addWidget(DBGrid2, 1);
    left->addWidget(gbobs);
    top->addLayout(left, 3);
    top->addWidget(listBox, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(status);

    onExit(edcliente, [this] { edclienteExit(); });
    onExit(edservico, [this] { edservicoExit(); });
    // A refused quantity throws: the clerk is put back on it, as typed.
    onExit(edqtd, [this] {
        // A blank quantity becomes 1 instead of being refused; anything else is read just for its
        // check, and the value is read again when the item is added.
        if (edqtd->text().trimmed().isEmpty())
            edqtd->setText(QStringLiteral("1"));
        else
            ReadTypedQuantity(kQuantityField, edqtd->text());
    });
    // Both the service lookup and the adding of an item receive this text, so a blank is replaced
    // on leaving the field.
    onExit(cbtipo, [this] {
        if (cbtipo->currentText().trimmed().isEmpty())
            cbtipo->setEditText(QStringLiteral("1-NA LOJA"));
    });
    onExit(edunit, [this] { edunitExit(); });
    onExit(edsinal, [this] { edsinalExit(); });
    // A read-only field can still take the focus, so reaching the total passes the clerk on to the
    // deposit.
    onEnter(edtotal, [this] { edsinal->setFocus(); });
    // Services wait for a client: with that field blank the clerk is sent back to it. Only the
    // presence of text is tested here; edclienteExit does the lookup.
    onEnter(edservico, [this] {
        if (edcliente->text().trimmed().isEmpty())
            edcliente->setFocus();
    });
    onEnter(btgravar, [this] { btgravarEnter(); });
    // The window opens with its entry areas disabled; LimparOS enables them for a new order and a
    // successful save disables them again.
    setAreas(false);
}

// Qt sends a show event each time the window appears. The flag limits the initial load to the
// first one, so showing it again keeps the order in the fields.
void TFrmPreVenda::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Closes two datasets of the shared data module before loading this window's own list. The focus
// is set outside the attempt, so the grid receives it even when the loading fails.
void TFrmPreVenda::FormShow() {
    dialogs::attempt([&] {
        dm->pedidos.close();
        dm->movpedido.close();
        refreshList();
    });
    DBGrid1->setFocus();
}

// Returning true marks the key as handled. F3 and F10 depend on the field in focus and return
// false elsewhere, while keys not named here go to the base class.
bool TFrmPreVenda::formKeyPress(QKeyEvent* event) {
    QWidget* f = focusWidget();
    // Total, deposit and balance count as item fields too, so F10 pressed on any of them opens the
    // services picker.
    const bool itemField =
        f == edservico || f == edqtd || f == edunit || f == edtotal || f == edsinal || f == edsaldo;
    switch (event->key()) {
    case Qt::Key_Escape:
        // The status bar says "ESC para Sair": from any field of the window.
        reject();
        return true;
    case Qt::Key_F3:
        if (itemField || f == edcliente) {
            LocalizarClienteClick();
            return true;
        }
        return false;
    case Qt::Key_F10:
        if (f == edcliente) {
            orderpickers::pick(orderpickers::kClients, this, {edcliente});
            return true;
        }
        if (itemField) {
            // The picked code lands in the service field whichever item field asked for it. The
            // focus is moved there first, so that leaving the field afterwards runs the lookup on
            // the new code.
            edservico->setFocus();
            orderpickers::pick(orderpickers::kServices, this, {edservico});
            edservico->setCursorPosition(0);
            return true;
        }
        return false;
    default:
        return FormBase::formKeyPress(event);
    }
}

// Disabling a group box disables everything inside it. The two grids and the menu lie outside
// these boxes and stay usable while the entry areas are closed.
void TFrmPreVenda::setAreas(bool enabled) {
    for (QGroupBox* g : {gbcabecalho, gbitens, gbobs})
        g->setEnabled(enabled);
}

// The query takes the order type as a one-character text, so the character constant is turned into
// a string first. Called after a save, a start or a removal, since each can change what the list
// shows.
void TFrmPreVenda::refreshList() {
    Tdm::reopenOn(list_, OrderBook::listSql(), {QString(QLatin1Char(codes::OrderService))});
}

// Shows the items of the order in `pedido_`, which must therefore be set before the call.
void TFrmPreVenda::reloadItems() {
    Tdm::reopenOn(items_, OrderBook::itemsSql(false), {pedido_});
}

// Reads the total through OrderBook instead of adding up the grid's rows, and keeps it in `total_`
// as well as on screen. The deposit checks and the balance use `total_`, so this has to run before
// them whenever the items change.
void TFrmPreVenda::SumOrderItems() {
    total_ = OrderBook(*dm).itemsTotal(pedido_);
    edtotal->setText(FormatMoney(total_));
}

// Text that does not parse as a code gives the integer 0, not a null value, so adding and deleting
// items receive a number in either case.
QVariant TFrmPreVenda::clientCode() const {
    const std::optional<int> c = ParseTypedCode(edcliente->text());
    return c ? QVariant(*c) : QVariant(0);
}

// Empties the form for a new order and forgets the previous order, total and service. The order
// type is kept from one order to the next, and the date and hour labels are written by
// NovaOSClick.
void TFrmPreVenda::LimparOS() {
    // The casts give the list a single element type; with TEditAlinh and QLineEdit pointers mixed,
    // the compiler could not deduce one for the loop.
    for (QLineEdit* e : {medatap, mehorap, edqtd, static_cast<QLineEdit*>(edunit), edservico,
                         static_cast<QLineEdit*>(edtotal), edcliente,
                         static_cast<QLineEdit*>(edsinal), static_cast<QLineEdit*>(edsaldo)})
        e->clear();
    for (QLabel* l : {lbpedido, lbservico, lbcliente, lbfone})
        l->clear();
    mmobs->clear();
    items_.close();
    total_ = 0;
    service_.reset();
    // Zero stands for no order until newOrder returns a number.
    pedido_ = 0;
    setAreas(true);
}

// The number is obtained at once, before client or services are typed, because each item is added
// under it as it is entered.
void TFrmPreVenda::NovaOSClick() {
    if (!dialogs::confirm(QStringLiteral("Confirma Operação?"), QStringLiteral("Nova O.S.")))
        return;
    LimparOS();
    dialogs::attempt([&] {
        // The hour is read once, so the one given to the order and the one shown agree. The label
        // keeps the first five characters: a text such as "14:35:20" would show as "14:35".
        const QString hora = OrderForm::now();
        pedido_ = entry_.newOrder(hora);
        lbpedido->setText(OrderBook::numberText(pedido_));
        lbdata->setText(Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
        lbhora->setText(hora.left(5));
    });
    edcliente->setFocus();
}

// A blank field is let through, so the clerk can move about before typing a client. A code that
// finds nobody clears the name and telephone, which might belong to the client typed before, and
// brings the focus back.
void TFrmPreVenda::edclienteExit() {
    if (edcliente->text().trimmed().isEmpty())
        return;
    std::optional<ClientInfo> c;
    // False means the search itself failed. Leaving here keeps such a failure from being reported
    // as a client who does not exist.
    if (!dialogs::attempt([&] { c = OrderBook(*dm).findClient(edcliente->text()); }))
        return;
    if (!c) {
        lbcliente->clear();
        lbfone->clear();
        dialogs::inform(QStringLiteral("Cliente não Localizado"));
        edcliente->setFocus();
        return;
    }
    lbcliente->setText(c->nome);
    lbfone->setText(OrderBook::phoneText(c->fone1));
}

// Looks up the service for the order type chosen and keeps it in `service_`, which edunitExit
// needs to add the item. Each successful lookup puts the quantity back to 1 and the price to the
// one offered, replacing whatever was typed there.
void TFrmPreVenda::edservicoExit() {
    if (edservico->text().trimmed().isEmpty())
        return;
    dialogs::attempt([&] {
        // A service that is not found also empties `service_`, so leaving the price field
        // afterwards adds nothing.
        service_ = entry_.findService(edservico->text(), cbtipo->currentText());
        if (!service_) {
            lbservico->clear();
            dialogs::inform(QStringLiteral("Produto não Localizado"));
            edservico->setFocus();
            return;
        }
        lbservico->setText(service_->nome);
        edqtd->setText(QStringLiteral("1"));
        edunit->setText(FormatMoney(service_->unit));
        reloadItems();
        // A service already on the order is not forbidden: answering yes lets the entry go on and
        // gives a second item, anything else returns the clerk to the service field.
        if (entry_.hasItem(pedido_, service_->codigo) &&
            !dialogs::confirm(QStringLiteral("Lançar Novamente"),
                              QStringLiteral("Produto já Lançado")))
            edservico->setFocus();
    });
}

// Leaving the price is what adds the item; there is no button for it. Without a service found, or
// with any of the three fields blank, it does nothing. As a successful addition clears all of
// these, passing through the field again cannot add the same item twice.
void TFrmPreVenda::edunitExit() {
    if (!service_ || edservico->text().trimmed().isEmpty() || edqtd->text().trimmed().isEmpty() ||
        edunit->text().trimmed().isEmpty())
        return;
    // A refused quantity puts the clerk back on it, a refused price throws
    // (back on the price): either way no item is added.
    if (const QString refusal = TypedQuantityRefusal(kQuantityField, edqtd->text());
        !refusal.isEmpty())
        return refuse(edqtd, refusal);
    const double qtd = ReadTypedQuantity(kQuantityField, edqtd->text());
    const double unit = ReadTypedMoney(QStringLiteral("Valor Unitário"), edunit->text());
    dialogs::attempt([&] {
        // The fields are cleared after addItem has returned, so a failure leaves the typed item in
        // place to be tried again. The sum comes before the balance, which is worked out from
        // `total_`.
        entry_.addItem(pedido_, *service_, qtd, unit, clientCode(), cbtipo->currentText(),
                       OrderForm::now());
        reloadItems();
        for (QLineEdit* e : {edservico, edqtd, static_cast<QLineEdit*>(edunit)})
            e->clear();
        lbservico->clear();
        service_.reset();
        SumOrderItems();
        showBalance();
    });
    edservico->setFocus();
}

void TFrmPreVenda::DBGrid2DblClick() {
    if (!items_.isActive() || items_.isEmpty())
        return;
    // A saved or started order keeps its items: nothing is asked.
    if (OrderForm::refused([&] { return entry_.itemsRefusal(pedido_); }))
        return;
    if (!dialogs::confirm(QStringLiteral("Confirma Exclusão do Item?"), QStringLiteral("Atenção"),
                          DialogResult::Yes))
        return;
    dialogs::attempt([&] {
        // The row is copied into an item of its own because deleteItem takes the item as a value
        // to work from, and reloadItems then reopens the query the row came from.
        OrderItem item;
        item.produto = items_.fieldByName(QStringLiteral("produto")).asInteger();
        item.nome = items_.fieldByName(QStringLiteral("nome")).asString();
        item.qtd = items_.fieldByName(QStringLiteral("qtd")).asFloat();
        item.unit = items_.fieldByName(QStringLiteral("unit")).asFloat();
        item.total = items_.fieldByName(QStringLiteral("total")).asFloat();
        entry_.deleteItem(pedido_, item, clientCode(), OrderForm::now());
        reloadItems();
        SumOrderItems();
        showBalance();
    });
    edservico->setFocus();
}

// Proposes a forecast when the clerk reaches the save button, and only while the date is blank; a
// typed date is kept, and its hour with it. The input mask leaves its slashes in the text, so
// isEmpty() would not recognise a blank date.
void TFrmPreVenda::btgravarEnter() {
    if (!OrderForm::blank(medatap->text()))
        return;
    dialogs::attempt([&] {
        const QDateTime forecast = entry_.proposedForecast(pedido_, Clock::now());
        medatap->setText(forecast.date().toString(QStringLiteral("dd/MM/yyyy")));
        mehorap->setText(forecast.time().toString(QStringLiteral("hh:mm")));
    });
}

// Reads the deposit, checks it against `total_`, then rewrites it in money format and shows what
// remains. With a total of 200 and a deposit of 50 the balance is 150; a blank deposit counts as 0
// and leaves 200.
void TFrmPreVenda::edsinalExit() {
    // A refused deposit throws: the clerk is put back on it, as typed.
    const double deposit = ReadTypedMoneyOr0(kDepositField, edsinal->text());
    if (const QString refusal = ServiceOrderEntry::depositRefusal(total_, deposit);
        !refusal.isEmpty()) {
        edsaldo->clear(); // no balance stands for a deposit refused
        throw AppError(refusal);
    }
    edsinal->setText(FormatMoney(deposit));
    edsaldo->setText(FormatMoney(total_ - deposit));
}

// The quiet counterpart of edsinalExit, run while the clerk is working on the items: it neither
// throws nor rewrites the deposit. A blank or unreadable deposit leaves the balance field
// untouched. With 100 in items and a deposit of 80, removing an item of 40 leaves a total of 60
// and the balance is cleared.
void TFrmPreVenda::showBalance() {
    // The balance shown follows the items: one the deposit no longer
    // leaves (above what is left) is not shown, as when it is refused.
    const QString typed = edsinal->text();
    if (typed.trimmed().isEmpty() || !TypedMoneyRefusal(kDepositField, typed).isEmpty())
        return;
    const double deposit = ReadTypedMoneyOr0(kDepositField, typed);
    if (ServiceOrderEntry::depositRefusal(total_, deposit).isEmpty())
        edsaldo->setText(FormatMoney(total_ - deposit));
    else
        edsaldo->clear();
}

// Tests first that the text can be read as money, so that the reading on the last line does not
// throw; a blank skips this and counts as 0. An empty result means no refusal, and a failed sum
// gives that too, letting btgravarClick go on to meet the error itself.
QString TFrmPreVenda::depositRefusal() {
    const QString typed = edsinal->text();
    if (!typed.trimmed().isEmpty())
        if (QString refusal = TypedMoneyRefusal(kDepositField, typed); !refusal.isEmpty())
            return refusal;
    // Against the items as they stand now: they may have changed since the
    // deposit was typed.
    if (!dialogs::attempt([&] { SumOrderItems(); }))
        return QString(); // the save tells the database's failure again
    return ServiceOrderEntry::depositRefusal(total_, ReadTypedMoneyOr0(kDepositField, typed));
}

// Checks the deposit, asks for confirmation, then fills the request and saves. Only a saved order
// closes the entry areas; a refusal or an error leaves the fields open with what was typed.
void TFrmPreVenda::btgravarClick() {
    // The deposit is refused before the question: the clerk is put back on it.
    if (const QString refusal = depositRefusal(); !refusal.isEmpty())
        return refuse(edsinal, refusal);
    if (!dialogs::confirm(QStringLiteral("Confirma Operação?"), QStringLiteral("Finalizar O.S.")))
        return;
    dialogs::attempt([&] {
        SumOrderItems();
        ServiceOrderEntry::SaveRequest r;
        r.pedido = pedido_;
        r.clientText = edcliente->text();
        r.deposit = ReadTypedMoneyOr0(kDepositField, edsinal->text());
        r.datap = OrderForm::forecastDate(medatap->text());
        // A forecast date is required, and is tested before save() is called. The return leaves
        // the lambda, which is the last step of this method.
        if (!r.datap.isValid()) {
            dialogs::error(QStringLiteral("Data Inválida!"));
            medatap->setFocus();
            return;
        }
        r.horap = OrderForm::forecastTime(mehorap->text());
        r.obs = mmobs->toPlainText();
        r.hora = OrderForm::now();
        // save() reports expected refusals as an outcome, each with its own message and, where one
        // field is to blame, the focus on it. Errors that are thrown go to the surrounding
        // attempt.
        const ServiceOrderEntry::SaveResult outcome = entry_.save(r);
        switch (outcome.outcome) {
        case ServiceOrderEntry::SaveOutcome::NoClient:
            dialogs::inform(QStringLiteral("Cliente não Localizado"));
            edcliente->setFocus();
            return;
        case ServiceOrderEntry::SaveOutcome::NotEditing:
            dialogs::inform(ServiceOrderEntry::notEditingMessage());
            return;
        case ServiceOrderEntry::SaveOutcome::DepositAboveTotal:
            return refuse(edsinal, outcome.refusal);
        case ServiceOrderEntry::SaveOutcome::Saved:
            break;
        }
        refreshList();
        // The focus goes to the list before the areas are disabled. Disabling the box that holds
        // the focused button would make Qt choose the next widget by itself.
        DBGrid1->setFocus();
        setAreas(false);
    });
}

// Loads the clicked order into the fields, reading it again through OrderBook instead of from the
// list's columns. Rows without a client are passed over.
void TFrmPreVenda::DBGrid1CellClick() {
    if (!list_.isActive() || list_.isEmpty() ||
        list_.fieldByName(QStringLiteral("cliente")).value().isNull())
        return;
    dialogs::attempt([&] {
        pedido_ = list_.fieldByName(QStringLiteral("pedido")).asInteger();
        const std::optional<OrderHeader> h = OrderBook(*dm).header(pedido_);
        if (!h)
            return;
        edcliente->setText(h->cliente.toString());
        lbcliente->setText(h->nome);
        lbpedido->setText(OrderBook::numberText(pedido_));
        lbdata->setText(OrderForm::shownDate(h->data));
        lbhora->setText(h->hora);
        medatap->setText(OrderForm::shownDate(h->datap));
        mehorap->setText(h->horap);
        mmobs->setPlainText(h->obs);
        lbfone->setText(OrderBook::phoneText(h->fone1));
        reloadItems();
        // Sets `total_` for the subtraction below: items of 300 with deposits of 100 show a
        // balance of 200. The deposit comes from what is recorded for the order, not from the
        // field.
        SumOrderItems();
        const double deposit = OrderBook(*dm).depositTotal(pedido_);
        edsinal->setText(FormatMoney(deposit));
        edsaldo->setText(FormatMoney(total_ - deposit));
    });
}

// Applies to the list's current row and only in the OrderEditing state; in any other state the
// command ends without a message. The reload afterwards lets the row take the colour of its new
// state.
void TFrmPreVenda::IniciarAtendimentoClick() {
    if (!list_.isActive() || list_.isEmpty() ||
        list_.fieldByName(QStringLiteral("os_i")).asInteger() != codes::OrderEditing)
        return;
    if (!dialogs::confirm(QStringLiteral("Confirma Operação?"), QStringLiteral("Iniciar O.S")))
        return;
    dialogs::attempt([&] {
        OrderBook(*dm).start(list_.fieldByName(QStringLiteral("pedido")).asInteger(),
                             OrderForm::now());
        refreshList();
    });
}

void TFrmPreVenda::ExcluirOSClick() {
    if (!list_.isActive() || list_.isEmpty())
        return;
    // The number is read once, so the refusal check, the question and the removal all concern the
    // same order.
    const int pedido = list_.fieldByName(QStringLiteral("pedido")).asInteger();
    // An order whose deposit went through the cashier, or a deposit row of
    // an order that stands, is refused with nothing asked.
    if (OrderForm::refused([&] { return OrderBook(*dm).removalRefusal(pedido); }))
        return;
    if (!dialogs::confirm(QStringLiteral("Confirma Operação?"), QStringLiteral("Excluir O.S")))
        return;
    dialogs::attempt([&] {
        OrderBook(*dm).remove(pedido, OrderForm::now());
        refreshList();
    });
}

void TFrmPreVenda::LocalizarClienteClick() {
    const std::optional<QString> name = dialogs::inputBox(
        QStringLiteral("Digite o Nome do Cliente"), QStringLiteral("Localizar Cliente"));
    if (!name || !list_.isActive())
        return;
    // Matches the beginning of the name without regard to case, so "pad" can find "PADARIA". This
    // only moves the list; the fields keep their order until a row is clicked.
    list_.locate(QStringLiteral("nome"), *name,
                 LocateOption::CaseInsensitive | LocateOption::PartialKey);
    DBGrid1->setFocus();
}

void TFrmPreVenda::ImprimirOSClick() {
    // A filled client field is taken as the sign that an order was chosen. It decides whether to
    // print at all, while the number printed comes from the list.
    if (edcliente->text().trimmed().isEmpty()) {
        dialogs::message(QStringLiteral("Clique numa O.S. para imprimir!!!"), QString());
        return;
    }
    if (!list_.isActive() || list_.isEmpty())
        return;
    dialogs::attempt([&] {
        // The list's order as stored: the fields may hold another order.
        const ServiceOrderPrint p =
            OrderForm::printout(*dm, list_.fieldByName(QStringLiteral("pedido")).asInteger());
        ServiceOrderReport report(p);
        reports::preview(ReportDocument(report), this);
    });
}

} // namespace qv
