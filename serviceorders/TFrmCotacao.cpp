/*
 * Shows the started service orders in one grid and the clicked order's items, total and complaint
 * text below it. Loading the list and finishing an order are delegated to TFrmLaboratorio, and
 * order details come from OrderBook, so this window mostly moves data between those and its
 * controls. A refresh reloads the list alone; the details follow a click on a row and are emptied
 * when an order is finished. The context menu on the order grid starts refresh, print and finish.
 */
#include "serviceorders/TFrmCotacao.h"
#include "data/CodeSets.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "serviceorders/OrderBook.h"
#include "serviceorders/ServiceOrderReport.h"
#include "serviceorders/TFrmLaboratorio.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmCotacao);

// Both queries are created on the data module's connection before the widgets, because the grid
// binders built in the body keep working on them. The queries stay closed here; the first show
// fills the list.
TFrmCotacao::TFrmCotacao(QWidget* parent)
    : FormBase(parent), list_(dm->ZConnection1, QStringLiteral("qrlista")),
      items_(dm->ZConnection1, QStringLiteral("qritens")) {
    setObjectName(QStringLiteral("FrmCotacao"));
    setWindowTitle(QStringLiteral("Ordem de Serviço em  Atendimento"));
    cbtecnico = new QComboBox(this);
    cbtecnico->setObjectName(QStringLiteral("cbtecnico"));
    // Has to come before lineEdit() is used, since a QComboBox has no line edit until it is
    // editable.
    cbtecnico->setEditable(true);
    cbtecnico->lineEdit()->setValidator(new UpperCaseValidator(cbtecnico));

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* grid = new GridBinder(DBGrid1, &list_);
    // Field names and captions are paired by position, and the widths passed to fitColumns()
    // follow the same order. Adding or moving a column means changing all three lists.
    grid->model()->setColumns(
        {QStringLiteral("pedido"), QStringLiteral("nome"), QStringLiteral("data"),
         QStringLiteral("hora"), QStringLiteral("datap"), QStringLiteral("horap")},
        {QStringLiteral("O.S."), QStringLiteral("Nome"), QStringLiteral("Data"),
         QStringLiteral("Hora"), QStringLiteral("Previsão"), QStringLiteral("Hora")});
    // The grid is for display: orders change through the menu actions, not by typing in cells.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_.setEditMask(QStringLiteral("horap"), OrderForm::timeMask());
    fitColumns(DBGrid1, {fixedColumn(widest::code), stretchColumn(widest::name),
                         fixedColumn(widest::date), fixedColumn(widest::time),
                         fixedColumn(widest::date), fixedColumn(widest::hourMinute)});
    // Without this policy the grid would not emit customContextMenuRequested, and the menu
    // connected below would never open.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    DBGrid2 = new QTableView(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    auto* itemGrid = new GridBinder(DBGrid2, &items_);
    itemGrid->model()->setColumns({QStringLiteral("nome"), QStringLiteral("qtd"),
                                   QStringLiteral("unit"), QStringLiteral("total")},
                                  {QStringLiteral("Serviço"), QStringLiteral("QTD"),
                                   QStringLiteral("Vlr. Unitário"), QStringLiteral("Vlr. Total")});
    // These three are the numeric columns of the item grid; the service name keeps its plain text.
    for (const char* c : {"qtd", "unit", "total"})
        items_.setDisplayFormat(QLatin1String(c), MoneyPicture());
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fitColumns(DBGrid2, {stretchColumn(widest::name), fixedColumn(QStringLiteral("9.999,99")),
                         fixedColumn(widest::money), fixedColumn(widest::money)});

    gbtotal = new QGroupBox(this);
    gbtotal->setObjectName(QStringLiteral("gbtotal"));
    // Disabling the box disables its children too. That is what keeps the complaint text from
    // being edited, because mmobs, unlike edtotal, is not set read-only itself.
    gbtotal->setEnabled(false);
    auto* totals = new QFormLayout(gbtotal);
    edtotal = new TEditAlinh(gbtotal);
    edtotal->setObjectName(QStringLiteral("edtotal"));
    edtotal->setAlinhamento(TEditAlinh::taRightJustify);
    edtotal->setReadOnly(true);
    mmobs = new QPlainTextEdit(gbtotal);
    mmobs->setObjectName(QStringLiteral("mmobs"));
    totals->addRow(QStringLiteral("Total R$"), edtotal);
    totals->addRow(QStringLiteral("Reclamações"), mmobs);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    AtualizarListadeClientes1 =
        PopupMenu1->addAction(QStringLiteral("Atualizar Lista de Clientes"));
    AtualizarListadeClientes1->setObjectName(QStringLiteral("AtualizarListadeClientes1"));
    ImprimirOrdemdeServico1 = PopupMenu1->addAction(QStringLiteral("Imprimir Ordem de Serviço"));
    ImprimirOrdemdeServico1->setObjectName(QStringLiteral("ImprimirOrdemdeServico1"));
    OrdemdeServicoFinalizada1 =
        PopupMenu1->addAction(QStringLiteral("Ordem de Serviço Finalizada"));
    OrdemdeServicoFinalizada1->setObjectName(QStringLiteral("OrdemdeServicoFinalizada1"));
    connect(AtualizarListadeClientes1, &QAction::triggered, this, &TFrmCotacao::AtualizarClick);
    connect(ImprimirOrdemdeServico1, &QAction::triggered, this, &TFrmCotacao::ImprimirClick);
    connect(OrdemdeServicoFinalizada1, &QAction::triggered, this, &TFrmCotacao::FinalizadaClick);
    // For item views Qt reports the position relative to the viewport, not the whole widget.
    // Mapping from DBGrid1 itself would shift the menu by the size of the headers.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    connect(DBGrid1, &QTableView::clicked, this, &TFrmCotacao::DBGrid1CellClick);

    auto* listBox = new QGroupBox(QStringLiteral("Clientes  em  Atendimento"), this);
    (new QVBoxLayout(listBox))->addWidget(DBGrid1);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Responsável Técnico"), cbtecnico);
    layout->addRow(listBox);
    layout->addRow(DBGrid2);
    layout->addRow(gbtotal);
}

void TFrmCotacao::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    // A window gets a show event each time it is shown again, so the flag limits the initial load
    // to the first one.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmCotacao::FormShow() {
    dialogs::attempt([&] {
        // Technicians are loaded before the list. If that throws, the rest of the block is skipped
        // and the list stays unloaded until a refresh from the menu.
        TFrmLaboratorio::fillTechnicians(cbtecnico);
        AtualizarClick();
    });
}

void TFrmCotacao::AtualizarClick() {
    // The order type is passed on as a single character and limits the shared query to service
    // orders.
    dialogs::attempt(
        [&] { TFrmLaboratorio::openStarted(list_, QLatin1Char(codes::OrderService)); });
}

void TFrmCotacao::DBGrid1CellClick() {
    // A click can arrive before the list was opened or when it has no rows; there is then no
    // current order to read.
    if (!list_.isActive() || list_.isEmpty())
        return;
    dialogs::attempt([&] {
        const int pedido = list_.fieldByName(QStringLiteral("pedido")).asInteger();
        // Built for each click and holding nothing between clicks, so the details are read anew
        // every time.
        OrderBook book(*dm);
        const std::optional<OrderHeader> h = book.header(pedido);
        // An order whose header is not found clears the text, so the complaints of the order
        // clicked before do not linger.
        mmobs->setPlainText(h ? h->obs : QString());
        Tdm::reopenOn(items_, OrderBook::itemsSql(false), {pedido});
        // The total is asked of the order book for this order, not added up from the grid rows.
        edtotal->setText(FormatMoney(book.itemsTotal(pedido)));
    });
}

void TFrmCotacao::FinalizadaClick() {
    dialogs::attempt([&] {
        // A false result means nothing was finished, so the list and the details on screen stay as
        // they are.
        if (!TFrmLaboratorio::finishHighlighted(cbtecnico, list_,
                                                QStringLiteral("Finalizar Ordem de Serviço")))
            return;
        // The details still belong to the order just finished. They are emptied before the reload
        // so that they are not taken for those of the row highlighted next.
        items_.close();
        edtotal->clear();
        mmobs->clear();
        AtualizarClick();
    });
}

void TFrmCotacao::ImprimirClick() {
    // Printing reads the list's current row, so it needs an open list with at least one order.
    if (!list_.isActive() || list_.isEmpty())
        return;
    dialogs::attempt([&] {
        ServiceOrderPrint p =
            OrderForm::printout(*dm, list_.fieldByName(QStringLiteral("pedido")).asInteger());
        p.totalText = edtotal->text();
        // The report keeps its own copy of the print data in print_, and both locals live until
        // the preview call returns.
        ServiceOrderReport report(p);
        reports::preview(ReportDocument(report), this);
    });
}

} // namespace qv
