/*
 * Lists the started optics orders in a grid and lets a technician finish the one highlighted. The
 * first show fills the technician box and opens the list; the context menu then refreshes it or
 * finishes an order. The three static helpers do this work on widgets and a query handed in by the
 * caller, so another window can use them with its own list. They catch nothing themselves: the
 * slots here wrap them in dialogs::attempt.
 */
#include "serviceorders/TFrmLaboratorio.h"
#include "data/CodeSets.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "serviceorders/OrderBook.h"
#include "serviceorders/OrderFinishing.h"
#include "serviceorders/OrderForm.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmLaboratorio);

// Filling an empty combo box makes Qt select its first entry, so the index is put back to -1.
// Otherwise the first technician would be credited with work nobody had chosen him for.
void TFrmLaboratorio::fillTechnicians(QComboBox* technicians) {
    technicians->clear();
    technicians->addItems(OrderFinishing(*dm).technicians());
    technicians->setCurrentIndex(-1);
}

void TFrmLaboratorio::openStarted(Query& list, QChar tipo) {
    Tdm::reopenOn(list, OrderBook::startedSql(), {QString(tipo)});
}

// Returns false for a closed or empty list, an unknown technician, a refused question or any
// outcome but Finished, so the caller need refresh only on true.
bool TFrmLaboratorio::finishHighlighted(QComboBox* technician, Query& list,
                                        const QString& caption) {
    if (!list.isActive() || list.isEmpty())
        return false;
    const QString name = technician->currentText();
    OrderFinishing finishing(*dm);
    // The combo box is editable, so its text may be a name that is not in the list. It is looked
    // up before the question is asked.
    if (!finishing.technician(name)) {
        dialogs::message(QStringLiteral("Escolha um Responsável Técnico!!!"), QString());
        technician->setFocus();
        return false;
    }
    if (!dialogs::confirm(QStringLiteral("Confirma Operação?"), caption))
        return false;
    const int pedido = list.fieldByName(QStringLiteral("pedido")).asInteger();
    return finishing.finish(pedido, name, OrderForm::now()) == OrderFinishing::Outcome::Finished;
}

TFrmLaboratorio::TFrmLaboratorio(QWidget* parent)
    : FormBase(parent), list_(dm->ZConnection1, QStringLiteral("qrlista")) {
    setObjectName(QStringLiteral("FrmLaboratorio"));
    setWindowTitle(QStringLiteral("Laboratório"));
    cbtecnico = new QComboBox(this);
    cbtecnico->setObjectName(QStringLiteral("cbtecnico"));
    cbtecnico->setEditable(true);
    cbtecnico->lineEdit()->setValidator(new UpperCaseValidator(cbtecnico));
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* grid = new GridBinder(DBGrid1, &list_);
    grid->model()->setColumns(
        {QStringLiteral("pedido"), QStringLiteral("nome"), QStringLiteral("data"),
         QStringLiteral("hora"), QStringLiteral("datap"), QStringLiteral("horap")},
        {QStringLiteral("Nº"), QStringLiteral("Nome"), QStringLiteral("Data"),
         QStringLiteral("Hora"), QStringLiteral("Previsão"), QStringLiteral("Hora")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_.setEditMask(QStringLiteral("horap"), OrderForm::timeMask());
    // One width for each column set above, in the same order: the first "Hora" holds a full time,
    // the second only hour and minute.
    fitColumns(DBGrid1, {fixedColumn(widest::code), stretchColumn(widest::name),
                         fixedColumn(widest::date), fixedColumn(widest::time),
                         fixedColumn(widest::date), fixedColumn(widest::hourMinute)});
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    AtualizarListadeClientes1 =
        PopupMenu1->addAction(QStringLiteral("Atualizar Lista de Clientes"));
    AtualizarListadeClientes1->setObjectName(QStringLiteral("AtualizarListadeClientes1"));
    AtendimentoFinalizado1 = PopupMenu1->addAction(QStringLiteral("Atendimento Finalizado"));
    AtendimentoFinalizado1->setObjectName(QStringLiteral("AtendimentoFinalizado1"));
    connect(AtualizarListadeClientes1, &QAction::triggered, this, &TFrmLaboratorio::AtualizarClick);
    connect(AtendimentoFinalizado1, &QAction::triggered, this, &TFrmLaboratorio::FinalizadoClick);
    // For a scrolling view Qt gives this position relative to the viewport, not the whole table.
    // Mapping from DBGrid1 itself would shift the menu by the header's size.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });

    auto* listBox = new QGroupBox(QStringLiteral("Clientes  em  Atendimento"), this);
    (new QVBoxLayout(listBox))->addWidget(DBGrid1);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Responsável Técnico"), cbtecnico);
    layout->addRow(listBox);
}

void TFrmLaboratorio::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    // Qt sends a show event each time the window reappears; the flag keeps a later one from
    // clearing the chosen technician.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmLaboratorio::FormShow() {
    // If the technicians cannot be read, the exception leaves the block before the list is opened.
    dialogs::attempt([&] {
        fillTechnicians(cbtecnico);
        AtualizarClick();
    });
}

void TFrmLaboratorio::AtualizarClick() {
    dialogs::attempt([&] { openStarted(list_, QLatin1Char(codes::OrderOptics)); });
}

void TFrmLaboratorio::FinalizadoClick() {
    dialogs::attempt([&] {
        if (finishHighlighted(cbtecnico, list_, QStringLiteral("Finalizar Atendimento")))
            AtualizarClick();
    });
}

} // namespace qv
