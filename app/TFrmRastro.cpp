/*
 * Builds the audit window and turns its buttons, keys and menu into calls on the audit classes.
 * The filter fields are gathered by input() and passed to AuditFilter::apply, which fills the
 * shared query dm->rastro; the grid is bound to that same query. The report, F3 and both menu
 * actions work on whatever the query holds, so a search has to come first. The menu actions do
 * nothing on a closed or empty query. Changing a client runs the search again, while cancelling a
 * sale closes the query.
 */
#include "app/TFrmRastro.h"
#include "app/AuditMovementRepair.h"
#include "app/AuditTrailReport.h"
#include "app/SaleClientChange.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/PeriodChecks.h"
#include "platform/ui/WindowRegistry.h"
#include "routines/AmountBounds.h"
#include "sales/SaleCancellation.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmRastro);

using controls::named;

namespace {
const QString Atencao = QStringLiteral("Atenção");
} // namespace

TFrmRastro::TFrmRastro(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmRastro"));
    setWindowTitle(QStringLiteral("Auditoria"));

    medatainicial = named<MaskedDateEdit>(this, "medatainicial");
    medatafinal = named<MaskedDateEdit>(this, "medatafinal");
    cboperador = controls::combo(this, "cboperador");
    cboperacao = controls::combo(this, "cboperacao");
    // Qt selects the first entry when items go into an empty combo, so the index is put back to
    // -1; otherwise the window would open with an operation already chosen.
    cboperacao->addItems(AuditFilter::operations());
    cboperacao->setCurrentIndex(-1);
    edrotina = controls::upperEdit(this, "edrotina");
    edhistorico = controls::upperEdit(this, "edhistorico");
    edfavorecido = controls::upperEdit(this, "edfavorecido");
    edobs = controls::upperEdit(this, "edobs");
    edvalor = controls::upperEdit(this, "edvalor");
    edvalor->setAlignment(Qt::AlignRight);
    btfiltrar = new QPushButton(QStringLiteral("&Filtrar"), this);
    btfiltrar->setObjectName(QStringLiteral("btfiltrar"));
    btrelatorio = new QPushButton(QStringLiteral("&Relatório"), this);
    btrelatorio->setObjectName(QStringLiteral("btrelatorio"));

    DBGrid1 = named<QTableView>(this, "DBGrid1");
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    // Without a data module the window is still built, but the grid gets no model and so no
    // columns.
    if (dm) {
        auto* binder = new GridBinder(DBGrid1, &dm->rastro);
        binder->model()->setColumns(
            {QStringLiteral("data"), QStringLiteral("hora"), QStringLiteral("operador"),
             QStringLiteral("rotina"), QStringLiteral("favorecido"), QStringLiteral("valor"),
             QStringLiteral("operacao"), QStringLiteral("historico"), QStringLiteral("obs")},
            {QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Operador"),
             QStringLiteral("Rotina"), QStringLiteral("Favorecido"), QStringLiteral("Valor R$"),
             QStringLiteral("Op"), QStringLiteral("Histórico"), QStringLiteral("Observação")});
        dm->rastro.setDisplayFormat(QStringLiteral("valor"), MoneyPicture());
    }
    // Widths pair with the columns above by position: the 30 goes to "Op", the 330 to "Histórico".
    // A column added or moved there needs the same change here. They are set after the model has
    // its columns, because the header ignores a width for a section that does not exist.
    const int widths[] = {85, 65, 100, 105, 80, 80, 30, 330, 260};
    for (int i = 0; i < int(std::size(widths)); ++i)
        DBGrid1->setColumnWidth(i, widths[i]);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    AlterarFavorecido1 = PopupMenu1->addAction(QStringLiteral("Alterar Favorecido"));
    AlterarFavorecido1->setObjectName(QStringLiteral("AlterarFavorecido1"));
    CancelarVenda1 = PopupMenu1->addAction(QStringLiteral("Cancelar Venda"));
    CancelarVenda1->setObjectName(QStringLiteral("CancelarVenda1"));
    // With this policy a right click only emits the signal. The point arrives in the viewport's
    // coordinates, so it is mapped through the viewport and not the grid, whose header would shift
    // the menu. The menu also opens over an empty grid, which is why both handlers test for rows
    // themselves.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    connect(AlterarFavorecido1, &QAction::triggered, this, &TFrmRastro::AlterarFavorecido1Click);
    connect(CancelarVenda1, &QAction::triggered, this, &TFrmRastro::CancelarVenda1Click);

    StatusBar1 = named<QStatusBar>(this, "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    // The legend of the letters shown in the "Op" column. The equal stretch of 1 shares the bar's
    // width among the labels, and fromUtf8 keeps the accented letters whole.
    for (const char* panel : {"Lengeda:", "A - Alteração", "B - Baixa", "C - Cancelamento",
                              "E - Exclusão", "I - Inclusão", "R - Relatório"})
        StatusBar1->addWidget(new QLabel(QString::fromUtf8(panel), StatusBar1), 1);

    auto* filters = new QGridLayout;
    auto* period = new QHBoxLayout;
    period->addWidget(medatainicial);
    period->addWidget(new QLabel(QStringLiteral("à"), this));
    period->addWidget(medatafinal);
    period->addStretch();
    filters->addWidget(new QLabel(QStringLiteral("Período"), this), 0, 0);
    filters->addLayout(period, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("Operador"), this), 0, 2);
    filters->addWidget(cboperador, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("Operação"), this), 0, 4);
    filters->addWidget(cboperacao, 0, 5);
    filters->addWidget(new QLabel(QStringLiteral("Rotina"), this), 1, 0);
    filters->addWidget(edrotina, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("Histórico"), this), 1, 2);
    filters->addWidget(edhistorico, 1, 3, 1, 3);
    filters->addWidget(new QLabel(QStringLiteral("Favorecido"), this), 2, 0);
    filters->addWidget(edfavorecido, 2, 1);
    filters->addWidget(new QLabel(QStringLiteral("Obs."), this), 2, 2);
    filters->addWidget(edobs, 2, 3);
    filters->addWidget(new QLabel(QStringLiteral("Valor"), this), 2, 4);
    filters->addWidget(edvalor, 2, 5);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btfiltrar);
    buttons->addWidget(btrelatorio);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(filters, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(StatusBar1);
    resize(1000, 560);

    // setTabOrder links two widgets at a time, so the chain is made of neighbouring pairs: the
    // start date to the end date, the end date to the operator, and so on down to the grid. The
    // loop starts at 1 because each step looks back at order[i - 1].
    QWidget* order[] = {medatainicial, medatafinal, cboperador,   cboperacao,
                        edrotina,      edhistorico, edfavorecido, edobs,
                        edvalor,       btfiltrar,   btrelatorio,  DBGrid1};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Makes the entry handler for one date field. The inner lambda copies the pointer, so it stays
    // usable after the constructor has returned. A blank date becomes today's; a date already
    // typed is kept.
    const auto todayIfBlank = [](MaskedDateEdit* e) {
        return [e] {
            if (e->isBlank())
                e->setDate(Clock::today());
            // The selection waits for the next pass of the event loop: made at once, it could be
            // undone by the rest of the focus or mouse handling, which places the cursor. With the
            // field as context, the call is dropped if the field is destroyed first.
            QTimer::singleShot(0, e, &QLineEdit::selectAll);
        };
    };
    onEnter(medatainicial, todayIfBlank(medatainicial));
    onEnter(medatafinal, todayIfBlank(medatafinal));
    onExit(medatainicial, [this] { medatainicialExit(); });
    onExit(medatafinal, [this] { medatafinalExit(); });
    onExit(edvalor, [this] { edvalorExit(); });
    connect(btfiltrar, &QPushButton::clicked, this, &TFrmRastro::btfiltrarClick);
    connect(btrelatorio, &QPushButton::clicked, this, &TFrmRastro::btrelatorioClick);
}

TFrmRastro::~TFrmRastro() = default;

// Qt sends a show event each time the window appears again, not just the first time. The flag
// limits FormShow to the first one, and is set before the call so that a show event arriving
// meanwhile does not start it twice.
void TFrmRastro::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// F3 and Ctrl+Delete are taken here only while the grid has the focus; typed in a filter field,
// they go on to FormBase like the other keys.
bool TFrmRastro::formKeyPress(QKeyEvent* event) {
    if (DBGrid1->hasFocus()) {
        if (event->key() == Qt::Key_F3) {
            DBGrid1F3();
            return true;
        }
        // Rows are never deleted from the browser.
        if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier))
            return true;
    }
    return FormBase::formKeyPress(event);
}

// Clearing first keeps a second call from listing the operators twice. Filling the combo selects
// its first entry, so index and text are both blanked afterwards; left alone, the first search
// would be narrowed to that operator.
void TFrmRastro::FormShow() {
    dialogs::attempt([&] {
        cboperador->clear();
        cboperador->addItems(AuditFilter::operators(*dm));
        cboperador->setCurrentIndex(-1);
        cboperador->setEditText(QString());
    });
}

// The values fill AuditFilter::Input by position. All nine are texts, so two swapped entries would
// still compile and filter the wrong columns. They are read at the moment of the call, not kept
// from the last search.
AuditFilter::Input TFrmRastro::input() const {
    return {medatainicial->text(),     medatafinal->text(), cboperador->currentText(),
            cboperacao->currentText(), edrotina->text(),    edhistorico->text(),
            edfavorecido->text(),      edobs->text(),       edvalor->text()};
}

void TFrmRastro::medatainicialExit() {
    period::checkStart(medatainicial, Atencao);
}

// An end date needs a start date: with only the end filled in, the error is shown, the focus
// returns to the end date and checkEnd is not reached. Both fields blank is no error here, and
// goes on to checkEnd.
void TFrmRastro::medatafinalExit() {
    if (!medatafinal->isBlank() && medatainicial->isBlank()) {
        dialogs::error(QStringLiteral("Data Inválida!"), Atencao);
        medatafinal->setFocus();
        return;
    }
    period::checkEnd(medatainicial, medatafinal, Atencao);
}

// Reads the typed amount and writes it back in the money format. A field holding nothing or only
// spaces is left as it is, since there is no amount to read.
void TFrmRastro::edvalorExit() {
    // A text that is no amount throws: the clerk is put back on the field,
    // as typed.
    if (!edvalor->text().trimmed().isEmpty())
        edvalor->setText(FormatMoney(ReadTypedMoney(QStringLiteral("Valor"), edvalor->text())));
}

void TFrmRastro::btfiltrarClick() {
    dialogs::attempt([&] { AuditFilter::apply(dm->rastro, input()); });
}

void TFrmRastro::btrelatorioClick() {
    dialogs::attempt([&] {
        const CompanyHeading shop = ShopParameters::heading(dm->ZConnection1);
        // The query is closed before the first search and after a sale has been cancelled from the
        // menu; there is then nothing to print. A search that found no rows leaves it open and is
        // still previewed.
        if (!dm->rastro.isActive())
            return;
        AuditTrailReport report(shop, AuditFilter::reportTitle(input()), dm->rastro);
        reports::preview(ReportDocument(report), this);
    });
}

// Works on the whole search result, not just the selected row. The entries are first collected
// into a list, then repaired from it, and the outcome's counts become the message. The search is
// not run again here.
void TFrmRastro::DBGrid1F3() {
    dialogs::attempt([&] {
        const auto rows = AuditMovementRepair::entriesOf(dm->rastro);
        const AuditMovementRepair::Outcome outcome = AuditMovementRepair(*dm).run(rows);
        dialogs::inform(AuditMovementRepair::message(outcome));
    });
}

void TFrmRastro::AlterarFavorecido1Click() {
    Query& rastro = dm->rastro;
    if (!rastro.isActive() || rastro.isEmpty())
        return;
    // Both values are copied from the current row before the input box opens, so the change
    // applies to the row that was chosen.
    const QString historico = rastro.fieldByName(QStringLiteral("historico")).asString();
    const QVariant favorecido = rastro.fieldByName(QStringLiteral("favorecido")).value();
    // Tested before asking, so that the code is requested only for a row that qualifies. change()
    // judges the row again and can still answer NotASaleWithoutClient, which ends quietly.
    if (!SaleClientChange::saleOf(historico, favorecido))
        return;
    const std::optional<QString> typed = dialogs::inputBox(
        QStringLiteral("Alterar Favorecido"), QStringLiteral("Digite o Código do Favorecido"));
    if (!typed)
        return;
    dialogs::attempt([&] {
        switch (SaleClientChange(*dm).change(historico, favorecido, *typed)) {
        case SaleClientChange::Outcome::ClientNotFound:
            dialogs::inform(QStringLiteral("Cliente não Localizado"));
            return;
        case SaleClientChange::Outcome::NotASaleWithoutClient:
            return;
        case SaleClientChange::Outcome::Changed:
            // The search is repeated so that the grid shows the new client. It uses the filter
            // fields as they stand now, including edits made since the last search.
            AuditFilter::apply(dm->rastro, input());
            return;
        }
    });
}

void TFrmRastro::CancelarVenda1Click() {
    Query& rastro = dm->rastro;
    if (!rastro.isActive() || rastro.isEmpty())
        return;
    const std::optional<QString> sale =
        SaleClientChange::saleNumberOf(rastro.fieldByName(QStringLiteral("historico")).asString());
    // A row whose "historico" yields no sale number does not concern a sale that can be cancelled
    // from here, so the menu item does nothing.
    if (!sale)
        return;
    dialogs::attempt([&] {
        // Only managers open this window: no operator rule. The step asks
        // for the confirmation and refuses a sale with a settled title.
        SaleCancellation::Request request;
        request.vendaI = *sale;
        request.access = SaleCancellation::Access::Manager;
        if (SaleCancellation(*dm).ExcluirVenda(request) == SaleCancellation::Outcome::Cancelled)
            rastro.close(); // the grid stays empty until the next search
    });
}

} // namespace qv
