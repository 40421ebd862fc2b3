/*
 * Runs a dialog that lists sales by the filters typed at its top, shows the stock movements of the
 * row under the cursor, and starts follow-up work on that sale or on the whole list. bt1Click
 * turns the edits into a filter and openSalesList runs it on qrconsulta_, whose currentChanged and
 * closed signals lead to DataSource1DataChange, which refills qrMovEstoque_. The follow-up
 * handlers hand their database work to helper classes inside dialogs::attempt and read the grids
 * again where that work may have changed them. lastFilter_ keeps the last filter that passed the
 * checks, so that a cancellation can reopen the same list. Both queries are created only when dm
 * is set at construction.
 */
#include "sales/TFrmVenda.h"
#include "data/ReconnectDatabase.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "nfe/issuing/InvoiceHandOff.h"
#include "platform/core/Dialogs.h"
#include "platform/db/Query.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/PeriodChecks.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/WindowRegistry.h"
#include "receivables/TFrmRelReceber.h"
#include "routines/TypedCode.h"
#include "sales/GroupedBankSlip.h"
#include "sales/NfceTextList.h"
#include "sales/SaleCancellation.h"
#include "sales/SaleDiscountSpread.h"
#include "sales/SaleNoteReprint.h"
#include "sales/SaleReceiptReport.h"
#include "sales/SalesBrowserQuery.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmVenda);

// The spread of one sale's discount, by name: the invoice issuing runs it for
// the sale it issues.
[[maybe_unused]] const bool spreadRegistered = WindowRegistry::registerCommand(
    QString(SaleDiscountSpread::kCommand), [](QWidget*, const QVariantMap& arguments) {
        const QString vendaI = arguments.value(QString(SaleDiscountSpread::kVendaI)).toString();
        // dm is tested when the command runs, not when the lambda is registered at static
        // initialisation. Without a data module or a sale number the command does nothing and
        // shows no message.
        if (dm && !vendaI.isEmpty())
            dialogs::attempt([&] { SaleDiscountSpread(*dm).AtualizarDescontoItens(vendaI); });
    });

namespace {

const QString kAttention = QStringLiteral("Atenção");
const QString kNotAvailable = QStringLiteral("Janela ainda não disponível");

// Shared set-up of both grids: read-only, one whole row at a time, because the handlers work on a
// sale and not on a cell. The name given here is the widget's lookup name.
QTableView* grid(QWidget* parent, const char* name) {
    auto* g = controls::named<QTableView>(parent, name);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(20);
    return g;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = controls::named<QPushButton>(parent, name);
    b->setText(caption);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a filter edit
    // could press one of them, and some of these buttons cancel sales or issue invoices.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds the widgets by hand, then the queries and their grid models, and connects the signals
// last, so no handler can run on a member that is still null from the header. No list is opened
// here; that waits for the first showEvent.
TFrmVenda::TFrmVenda(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmVenda"));
    setWindowTitle(QStringLiteral("Consulta de Vendas"));
    // setWindowFlags replaces the whole set, so the title bar has just the flags named here: a
    // system menu and a close button, without minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    medatainicial = controls::named<MaskedDateEdit>(this, "medatainicial");
    medatafinal = controls::named<MaskedDateEdit>(this, "medatafinal");
    medatainicial->setMaximumWidth(90);
    medatafinal->setMaximumWidth(90);
    edcliente = controls::named<QLineEdit>(this, "edcliente");
    edcliente->setMaximumWidth(80);
    lbcliente = controls::named<QLabel>(this, "lbcliente");
    lbcliente->setMinimumWidth(260);
    cbtipo = controls::combo(this, "cbtipo");
    cbtipo->setMinimumWidth(200);
    edvenda = controls::upperEdit(this, "edvenda");
    edvenda->setMaxLength(15);
    edvenda->setMaximumWidth(120);

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Período"), this), 0, 0);
    auto* period = new QHBoxLayout;
    period->addWidget(medatainicial);
    period->addWidget(new QLabel(QStringLiteral("à"), this));
    period->addWidget(medatafinal);
    period->addStretch();
    filters->addLayout(period, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("Forma de Pagamento:"), this), 0, 2);
    filters->addWidget(cbtipo, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("Cliente"), this), 1, 0);
    auto* client = new QHBoxLayout;
    client->addWidget(edcliente);
    client->addWidget(lbcliente, 1);
    client->addWidget(new QLabel(QStringLiteral("F10 consultar Cliente"), this));
    filters->addLayout(client, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("Atendimento"), this), 1, 2);
    filters->addWidget(edvenda, 1, 3);

    bt1 = button(this, "bt1", QStringLiteral("&Filtrar"));
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("Sair"));
    btexcluir = button(this, "btexcluir", QStringLiteral("Cancelar"));
    btgravar = button(this, "btgravar", QStringLiteral("Relatório NFCe"));
    btrelatorio = button(this, "btrelatorio", QStringLiteral("Nota Venda"));
    btnf = button(this, "btnf", QStringLiteral("N.F.E."));
    BitBtn4 = button(this, "BitBtn4", QStringLiteral("Imprimir NFC-e"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("Cancelar NFC-e"));
    BitBtn5 = button(this, "BitBtn5", QStringLiteral("Enviar NFC-e"));
    BitBtn6 = button(this, "BitBtn6", QStringLiteral("Conectar"));
    BitBtn6->setToolTip(QStringLiteral("Conectar ao Servidor de Banco de Dados"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b :
         {bt1, BitBtn3, btexcluir, btgravar, btrelatorio, btnf, BitBtn4, BitBtn2, BitBtn5, BitBtn6})
        buttons->addWidget(b);

    auto* sales = new QGroupBox(QStringLiteral("Vendas"), this);
    DBGrid1 = grid(sales, "DBGrid1");
    DBGrid1->setMinimumSize(960, 220);
    DBGrid1->setToolTip(QStringLiteral("Dê um duplo clique para Agrupar/Desagrupar a Venda"));
    // Without tracking, Qt sends MouseMove only while a button is held, and eventFilter would not
    // notice the pointer merely passing over the rows. The filter goes on the viewport because
    // that is the widget that receives the mouse events of a table view.
    DBGrid1->viewport()->setMouseTracking(true);
    DBGrid1->viewport()->installEventFilter(this);
    // With this policy Qt builds the context menu from the grid's own actions, so addAction below
    // is all that puts the entry in the menu.
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    AtualizarDescontosnosItens1 =
        new QAction(QStringLiteral("Atualizar Descontos nos Itens"), this);
    AtualizarDescontosnosItens1->setObjectName(QStringLiteral("AtualizarDescontosnosItens1"));
    DBGrid1->addAction(AtualizarDescontosnosItens1);
    mevencto = controls::named<MaskedDateEdit>(sales, "mevencto");
    mevencto->setMaximumWidth(90);
    lbtotalgeral = controls::named<QLabel>(sales, "lbtotalgeral");
    lbtotalgeral->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The sum of the list can be longer than the amount of one sale, so the label leaves room for
    // one more digit and thousands separator than the widest money text of a column.
    lbtotalgeral->setMinimumWidth(
        lbtotalgeral->fontMetrics().horizontalAdvance(QStringLiteral("9.") + widest::money));
    auto* salesFoot = new QHBoxLayout;
    salesFoot->addWidget(new QLabel(QStringLiteral("Vencimento"), sales));
    salesFoot->addWidget(mevencto);
    salesFoot->addStretch();
    salesFoot->addWidget(new QLabel(QStringLiteral("Total Geral"), sales));
    salesFoot->addWidget(lbtotalgeral);
    auto* salesLayout = new QVBoxLayout(sales);
    salesLayout->addWidget(DBGrid1);
    salesLayout->addLayout(salesFoot);

    auto* stock = new QGroupBox(QStringLiteral("Movimento de Estoque"), this);
    DBGrid2 = grid(stock, "DBGrid2");
    DBGrid2->setMinimumSize(960, 160);
    lbtotal = controls::named<QLabel>(stock, "lbtotal");
    lbtotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbtotal->setMinimumWidth(100);
    auto* stockFoot = new QHBoxLayout;
    stockFoot->addStretch();
    stockFoot->addWidget(new QLabel(QStringLiteral("Total . . . :"), stock));
    stockFoot->addWidget(lbtotal);
    auto* stockLayout = new QVBoxLayout(stock);
    stockLayout->addWidget(DBGrid2);
    stockLayout->addLayout(stockFoot);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(sales);
    layout->addWidget(stock);

    // The calls form a chain in which each pair starts with the widget that ended the pair before.
    // Keep that when adding a filter, or the tab order breaks before it reaches the filter button.
    QWidget::setTabOrder(medatainicial, medatafinal);
    QWidget::setTabOrder(medatafinal, edcliente);
    QWidget::setTabOrder(edcliente, cbtipo);
    QWidget::setTabOrder(cbtipo, edvenda);
    QWidget::setTabOrder(edvenda, bt1);

    if (dm) {
        // Both queries share the data module's connection, which done() closes.
        qrconsulta_ = std::make_unique<Query>(dm->ZConnection1, QStringLiteral("qrconsulta"));
        qrMovEstoque_ = std::make_unique<Query>(dm->ZConnection1, QStringLiteral("qrMovEstoque"));
        auto* list = new GridBinder(DBGrid1, qrconsulta_.get());
        // Field names and captions are matched by position, and the widths given to fitColumns
        // below follow the same order. A new column therefore needs an entry in all three lists:
        // eleven each for the sales, nine each for the movements.
        list->model()->setColumns(
            {QStringLiteral("vendaI"), QStringLiteral("Descricao"), QStringLiteral("cliente"),
             QStringLiteral("nome"), QStringLiteral("subtotal"), QStringLiteral("desconto"),
             QStringLiteral("total"), QStringLiteral("data"), QStringLiteral("nf"),
             QStringLiteral("protocolo_nfce"), QStringLiteral("nfce_denegada")},
            {QStringLiteral("Atendimento"), QStringLiteral("Forma Pagamento"),
             QStringLiteral("Cliente"), QStringLiteral("Nome do Cliente"),
             QStringLiteral("SubTotal"), QStringLiteral("Desc. R$"), QStringLiteral("Vlr. Total"),
             QStringLiteral("Data"), QStringLiteral("N.F."), QStringLiteral("Protocolo NFC-e"),
             QStringLiteral("NFC-e Denegada")});
        // "Desc. R$" of the movements: a column no query fills.
        auto* movements = new GridBinder(DBGrid2, qrMovEstoque_.get());
        movements->model()->setColumns(
            {QStringLiteral("documento"), QStringLiteral("produto"), QStringLiteral("nome"),
             QStringLiteral("ncm"), QStringLiteral("und"), QStringLiteral("qtd"),
             QStringLiteral("VlrUnit"), QStringLiteral("desconto"), QStringLiteral("VlrTotal")},
            {QStringLiteral("Documento"), QStringLiteral("Produto"), QStringLiteral("Nome Produto"),
             QStringLiteral("NCM"), QStringLiteral("UND"), QStringLiteral("QTD"),
             QStringLiteral("Vlr. Unit."), QStringLiteral("Desc. R$"),
             QStringLiteral("Vlr. Total")});
        // The movements follow the list's cursor. The closed signal is connected too, so that
        // closing the list also empties the lower grid and does not leave the movements of a sale
        // no longer shown.
        connect(qrconsulta_.get(), &Query::currentChanged, this, &TFrmVenda::DataSource1DataChange);
        connect(qrconsulta_.get(), &Query::closed, this, &TFrmVenda::DataSource1DataChange);
    }
    if (dm) {
        // The names take what the codes, amounts and dates leave.
        fitColumns(DBGrid1,
                   {fixedColumn(QStringLiteral("000-000000")),
                    fixedColumn(QStringLiteral("CC - CARTAO CREDITO")), fixedColumn(widest::code),
                    stretchColumn(widest::name), fixedColumn(widest::money),
                    fixedColumn(widest::money), fixedColumn(widest::money),
                    fixedColumn(widest::date), fixedColumn(widest::code),
                    fixedColumn(QStringLiteral("000000000000000")),
                    fixedColumn(QStringLiteral("000000000 - denegada (000)"))});
        // Widths in the order of the movement columns set above; only the product name stretches.
        fitColumns(DBGrid2, {fixedColumn(QStringLiteral("000-000000")), fixedColumn(widest::code),
                             stretchColumn(widest::name), fixedColumn(QStringLiteral("00000000")),
                             fixedColumn(QStringLiteral("UND")),
                             fixedColumn(QStringLiteral("9.999,99")), fixedColumn(widest::money),
                             fixedColumn(widest::money), fixedColumn(widest::money)});
    }

    // The date and client edits are checked as they are left. Leaving mevencto does more than
    // check: with a valid date in it, it offers to write the bank-slip title.
    onExit(medatainicial, [this] { medatainicialExit(); });
    onExit(medatafinal, [this] { medatafinalExit(); });
    onExit(edcliente, [this] { edclienteExit(); });
    onExit(mevencto, [this] { mevenctoExit(); });
    connect(bt1, &QPushButton::clicked, this, &TFrmVenda::bt1Click);
    // QDialog::reject ends in the virtual done(), so leaving by this button closes the connection
    // as well.
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(btexcluir, &QPushButton::clicked, this, &TFrmVenda::btexcluirClick);
    connect(btrelatorio, &QPushButton::clicked, this, &TFrmVenda::btrelatorioClick);
    connect(AtualizarDescontosnosItens1, &QAction::triggered, this,
            &TFrmVenda::AtualizarDescontosnosItens1Click);
    connect(btgravar, &QPushButton::clicked, this, &TFrmVenda::btgravarClick);
    connect(btnf, &QPushButton::clicked, this, &TFrmVenda::btnfClick);
    connect(BitBtn4, &QPushButton::clicked, this, &TFrmVenda::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFrmVenda::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TFrmVenda::BitBtn6Click);
}

// Defined here and not in the header because unique_ptr needs the complete Query type to delete
// it, and the header only declares that class.
TFrmVenda::~TFrmVenda() = default;

// Qt sends a show event each time the window appears again, for example after being restored.
// shown_ limits FormShow to the first one, so that later ones do not reset the dates and payment
// kind the clerk has chosen.
void TFrmVenda::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmVenda::done(int result) {
    // The browser leaves the connection closed; the next query reopens it.
    if (dm)
        dm->ZConnection1.close();
    // Runs after the close because the base call ends the dialog and hands control back to whoever
    // opened it.
    FormBase::done(result);
}

// Replaces the grid's first tooltip at the first mouse move over the rows. movedOverGrid_ then
// stays true, so later moves cost one test and leave the text alone. The event is always passed on
// to the base class, never consumed.
bool TFrmVenda::eventFilter(QObject* watched, QEvent* event) {
    if (!movedOverGrid_ && watched == DBGrid1->viewport() && event->type() == QEvent::MouseMove) {
        movedOverGrid_ = true;
        DBGrid1->setToolTip(
            QStringLiteral("Pressione: F3 para Atualizar o Desconto no Movimento de Estoque\r"
                           "Pressione: F4 para Trocar a Venda da Loja"));
    }
    return FormBase::eventFilter(watched, event);
}

// F10 opens the client picker only while the client edit has the focus, and hands it that edit as
// its target. Returning true marks the key as handled; all other keys go to the base form.
bool TFrmVenda::formKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10 && QApplication::focusWidget() == edcliente) {
        WindowRegistry::pick(QStringLiteral("TFrmCadClientes"), this, {edcliente});
        return true;
    }
    return FormBase::formKeyPress(event);
}

// Prepares the filters and then runs the first search. The set-up is one attempt, so a step that
// fails skips the ones after it.
void TFrmVenda::FormShow() {
    dialogs::attempt([&] {
        cbtipo->clear();
        QStringList kinds = SalesBrowserQuery::paymentKinds(dm->ZConnection1);
        kinds.sort();
        cbtipo->addItems(kinds);
        // Filling an empty combo box makes Qt select its first item. Without this reset the first
        // search would be limited to whichever payment kind sorts first.
        cbtipo->setCurrentIndex(-1);
        cbtipo->setEditText(QString());
        // Comes before the search at the end of this method, so that the first list is read from
        // the table as this call leaves it.
        SalesBrowserQuery::dropNumberless(dm->ZConnection1);
        // Both ends are today, so the first list covers a single day.
        medatainicial->setDate(Clock::today());
        medatafinal->setDate(Clock::today());
        qrconsulta_->close();
        dm->movestoque.close();
        dm->movvenda.close();
    });
    // Outside the attempt above, so the search runs even when the set-up failed.
    bt1Click();
}

// Checks the edits in turn and stops at the first bad one, with the focus on it. Until all have
// passed, neither lastFilter_ nor the list changes, so a typing mistake leaves the previous result
// on screen.
void TFrmVenda::bt1Click() {
    SalesBrowserQuery::Filter f;
    f.vendaI = edvenda->text().trimmed();
    const QString kind = cbtipo->currentText().trimmed();
    // The payment code is the first two characters of the entry: "CC - CARTAO CREDITO" filters on
    // "CC". With an empty box the field keeps its default and no kind is asked for.
    if (!kind.isEmpty())
        f.formapagto = kind.left(2);
    // The period counts only when both dates are filled in; with one of them blank the other is
    // ignored and the filter carries no dates.
    if (!medatainicial->isBlank() && !medatafinal->isBlank()) {
        f.start = medatainicial->date();
        f.end = medatafinal->date();
        if (!f.start.isValid() || !f.end.isValid()) {
            // When both dates are invalid the focus goes to the start date, the first to be
            // corrected.
            dialogs::error(QStringLiteral("Data Inválida!"), kAttention);
            (f.start.isValid() ? medatafinal : medatainicial)->setFocus();
            return;
        }
    }
    if (!edcliente->text().trimmed().isEmpty()) {
        // Text that gives no code stops the search; passing it on would leave the client unset,
        // the same as an empty edit, and list the sales of every client.
        f.cliente = ParseTypedCode(edcliente->text());
        if (!f.cliente) {
            dialogs::inform(QStringLiteral("Cliente não Localizado"));
            edcliente->setFocus();
            return;
        }
    }
    // Stored before the list is opened, so it holds the filter asked for even if reading the list
    // fails.
    lastFilter_ = f;
    if (openSalesList(f))
        DBGrid1->setFocus();
}

bool TFrmVenda::openSalesList(const SalesBrowserQuery::Filter& filter) {
    // Stays 0 when the attempt fails, so the label then shows a zero sum and not the one of the
    // list before.
    double total = 0;
    const bool opened =
        dialogs::attempt([&] { total = SalesBrowserQuery::openList(*qrconsulta_, filter); });
    lbtotalgeral->setText(FormatMoney(total));
    return opened;
}

QString TFrmVenda::chosenSale() const {
    const Query& list = *qrconsulta_;
    // recNo counts from 1, and a value below 1 means the cursor is on no row. The handlers take
    // the empty string returned here as "nothing chosen".
    if (!list.isActive() || list.recNo() < 1)
        return QString();
    const Field* f = list.findField(QStringLiteral("vendaI"));
    return f ? f->asString() : QString();
}

QString TFrmVenda::saleBeside(const QString& vendaI) {
    Query& list = *qrconsulta_;
    // The neighbours are read with valueAt by row and column, which leaves the cursor on the
    // chosen sale.
    const int column = list.fieldByName(QStringLiteral("vendaI")).index();
    // A sale paid in several kinds is listed once per kind, its rows together.
    for (int row = list.recNo();; ++row) {
        // Rows arrive in blocks, so the sale after the cursor may not have been read yet. More are
        // fetched, 64 at a time, until this row is there or the query has no more.
        while (row >= list.fetchedRows() && list.canFetchMore())
            list.fetchMore(64);
        if (row >= list.fetchedRows())
            break;
        const QString other = list.valueAt(row, column).toString();
        if (other != vendaI)
            return other;
    }
    // recNo counts from 1 and valueAt from 0. With the cursor on the third row recNo is 3: the
    // chosen row has index 2, the search forward began at 3 and this one begins at 1. Nothing
    // needs fetching, since the rows before the cursor have already been read.
    for (int row = list.recNo() - 2; row >= 0; --row) {
        const QString other = list.valueAt(row, column).toString();
        if (other != vendaI)
            return other;
    }
    return QString();
}

// Cancels the chosen sale and reopens the list on lastFilter_ rather than on the edits, which may
// have been changed since the last search. Any outcome but Cancelled leaves the list as it is.
void TFrmVenda::btexcluirClick() {
    const QString vendaI = chosenSale();
    if (vendaI.isEmpty())
        return;
    QString beside;
    SaleCancellation::Outcome outcome = SaleCancellation::Outcome::NotConfirmed;
    SaleCancellation::Request request;
    request.vendaI = vendaI;
    // The neighbour is looked up before the cancellation, while the sale is still listed and the
    // cursor is on it. If that lookup fails, the cancellation in the same attempt does not run.
    if (!dialogs::attempt([&] {
            beside = saleBeside(vendaI);
            outcome = SaleCancellation(*dm).ExcluirVenda(request);
        }))
        return;
    // The cancelled sale leaves the list, which stays where it was: on the
    // sale after it, so that the next cancellation is not of another sale
    // than the clerk had in view.
    if (outcome == SaleCancellation::Outcome::Cancelled && openSalesList(lastFilter_) &&
        !beside.isEmpty())
        dialogs::attempt([&] { qrconsulta_->locate(QStringLiteral("vendaI"), beside); });
}

// Runs when the list's cursor moves and when the list closes, and is called directly by handlers
// that may have changed the movements. Without a chosen sale it empties the lower grid and shows a
// zero total.
void TFrmVenda::DataSource1DataChange() {
    const QString vendaI = chosenSale();
    if (vendaI.isEmpty()) {
        qrMovEstoque_->close();
        lbtotal->setText(FormatMoney(0));
        return;
    }
    dialogs::attempt([&] {
        lbtotal->setText(FormatMoney(SalesBrowserQuery::openMovements(*qrMovEstoque_, vendaI)));
    });
}

void TFrmVenda::btrelatorioClick() {
    const QString vendaI = chosenSale();
    if (vendaI.isEmpty())
        return;
    std::optional<SaleReceipt> receipt;
    SaleNoteReprint::Request request;
    request.vendaI = vendaI;
    // The exits a sale lacked are written and committed before the preview.
    if (!dialogs::attempt([&] { receipt = SaleNoteReprint(*dm).reprint(request); }))
        return;
    // The reprint may have added stock exits, so the lower grid is read again before the preview
    // covers the window.
    DataSource1DataChange();
    SaleReceiptReport report(*receipt);
    reports::preview(ReportDocument(report), this);
}

// Runs the same spread as the command registered above, but for the highlighted sale, and then
// reads the movements again to show the result.
void TFrmVenda::AtualizarDescontosnosItens1Click() {
    const QString vendaI = chosenSale();
    if (vendaI.isEmpty())
        return;
    if (dialogs::attempt([&] { SaleDiscountSpread(*dm).AtualizarDescontoItens(vendaI); }))
        DataSource1DataChange();
}

void TFrmVenda::medatainicialExit() {
    period::checkStart(medatainicial, kAttention);
}

void TFrmVenda::medatafinalExit() {
    // The end date is judged against the start date, so both edits are passed; the start date's
    // own check looks at that edit alone.
    period::checkEnd(medatainicial, medatafinal, kAttention,
                     {.clearBothWhenEarlier = true, .blankStartPasses = true});
}

// Shows the client's name beside the code. The label is only for display: bt1Click parses the edit
// again by itself.
void TFrmVenda::edclienteExit() {
    if (edcliente->text().trimmed().isEmpty()) {
        lbcliente->clear();
        return;
    }
    std::optional<QString> name;
    // Text that is no code skips the lookup and leaves name empty, so it gets the same message as
    // a code with no client. A failed lookup returns at once, because it does not show that the
    // client is missing.
    if (const std::optional<int> code = ParseTypedCode(edcliente->text()))
        if (!dialogs::attempt(
                [&] { name = SalesBrowserQuery::clientName(dm->ZConnection1, *code); }))
            return;
    if (!name) {
        dialogs::inform(QStringLiteral("Cliente não Localizado"));
        edcliente->setFocus();
        return;
    }
    lbcliente->setText(*name);
}

// Writes one bank-slip title for the listed sales, started by leaving the due date with a valid
// date in it. A blank date does nothing, which makes it possible to tab through the field. The
// steps are confirm, collect the rows, write the title, clear the date, show the slips.
void TFrmVenda::mevenctoExit() {
    if (mevencto->isBlank())
        return;
    const QDate vencto = mevencto->date();
    if (!vencto.isValid()) {
        dialogs::error(QStringLiteral("Data Inválida!"), kAttention);
        mevencto->setFocus();
        return;
    }
    if (!dialogs::confirm(QStringLiteral("Confirma Operação?"), QStringLiteral("Gerar Boleto")))
        return;
    // The client goes in as typed and the sales start empty; they stay empty when the list is not
    // open, and it is left to run() to accept or refuse the request.
    GroupedBankSlip::Request request{edcliente->text(), vencto, {}};
    Query& list = *qrconsulta_;
    if (list.isActive()) {
        // The column positions are looked up once, before the loop, because valueAt takes an index
        // and not a name.
        const int number = list.findField(QStringLiteral("vendaI"))->index();
        const int client = list.findField(QStringLiteral("cliente"))->index();
        const int total = list.findField(QStringLiteral("total"))->index();
        for (int row = 0, n = list.recordCount(); row < n; ++row)
            request.sales.push_back({list.valueAt(row, number).toString(),
                                     list.valueAt(row, client).toInt(),
                                     list.valueAt(row, total).toDouble()});
    }
    GroupedBankSlip::Result result;
    if (!dialogs::attempt([&] { result = GroupedBankSlip(*dm).run(request); }))
        return;
    // A refusal is an answer from run() and not a failure, so it arrives as text. The date is
    // kept, and the focus goes to the client edit when the text begins with "Cliente", else to the
    // due date. Rewording those messages can therefore change where the focus lands.
    if (!result.refusal.isEmpty()) {
        dialogs::inform(result.refusal);
        (result.refusal.startsWith(QStringLiteral("Cliente")) ? edcliente : mevencto)->setFocus();
        return;
    }
    // The title is written: the date is spent, so leaving the field again
    // does not group the sales a second time.
    mevencto->clear();
    // By now the title has been written; a missing slip window only leaves out the closing
    // message.
    if (!openBankSlips(result.groupNumber))
        return;
    dialogs::inform(QStringLiteral("Operação Realizada com Sucesso!"));
}

bool TFrmVenda::openBankSlips(const QString& doc) {
    QDialog* slips = WindowRegistry::create(QStringLiteral("TFrmRelReceber"), this,
                                            {{QString(TFrmRelReceber::kDoc), doc}});
    if (!slips) {
        dialogs::inform(kNotAvailable);
        return false;
    }
    // exec() blocks until the window is closed. It is then deleted here, since it would otherwise
    // live on as a child of this dialog until the dialog itself goes.
    slips->exec();
    delete slips;
    return true;
}

// Writes the NFC-e list from the open sales query, with the period as typed and the session's
// stock location.
void TFrmVenda::btgravarClick() {
    NfceTextList::Result result;
    if (!dialogs::attempt([&] {
            result = NfceTextList::write(*qrconsulta_, {medatainicial->text(), medatafinal->text(),
                                                        session().stockLocation()});
        }))
        return;
    // An empty refusal means the list was written, and nothing more is said.
    if (result.refusal.isEmpty())
        return;
    // The refusal is compared by its exact text: this one is shown as information, any other as an
    // error. Both send the focus to the start date.
    if (result.refusal == QStringLiteral("Período Inválido"))
        dialogs::inform(result.refusal);
    else
        dialogs::error(result.refusal, kAttention);
    medatainicial->setFocus();
}

void TFrmVenda::runInvoiceCommand(const QString& name) {
    // The sale number is passed on even when no sale is chosen, in which case it is empty; the
    // client code is the edit's raw text.
    const QVariantMap arguments{{nfe::InvoiceHandOff::kVendaI, chosenSale()},
                                {nfe::InvoiceHandOff::kCliente, edcliente->text()}};
    if (WindowRegistry::open(name, this, arguments) == WindowRegistry::OpenResult::NotAvailable)
        dialogs::inform(kNotAvailable);
}

void TFrmVenda::btnfClick() {
    runInvoiceCommand(nfe::InvoiceHandOff::kSaleNFeCommand);
}

void TFrmVenda::BitBtn4Click() {
    runInvoiceCommand(nfe::InvoiceHandOff::kSaleNfcePrintCommand);
}

// Reads the list again through bt1Click, so the edits as they stand now apply, not lastFilter_. A
// list that is not open stays closed.
void TFrmVenda::BitBtn5Click() {
    runInvoiceCommand(nfe::InvoiceHandOff::kSaleNfceSendCommand);
    // The sale may now carry its protocol: the list is read again.
    if (qrconsulta_ && qrconsulta_->isActive())
        bt1Click();
}

void TFrmVenda::BitBtn6Click() {
    ReconnectDatabase();
}

} // namespace qv
