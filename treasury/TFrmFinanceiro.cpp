/*
 * Lists the cash movements that match a filter and lets the operator type, change or remove one in
 * the panel below. The grid, the move buttons and the save share the dataset dm->financeiro, while
 * CashEntry loads and writes the movements. The window is either browsing or editing: editing_
 * switches the checks of the record fields on, and EditMode tells a save whether to insert or
 * change. The hidden label lbcodigo carries the key of the movement loaded or saved to the next
 * change or removal.
 */
#include "treasury/TFrmFinanceiro.h"
#include "books/AccountLedger.h"
#include "books/PlanAccountRule.h"
#include "data/Tdm.h"
#include "platform/core/ConversionError.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/PeriodChecks.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/WindowRegistry.h"
#include "routines/AmountBounds.h"
#include "routines/DocumentNumbers.h"
#include "treasury/ChequeReport.h"
#include "treasury/RecordBarLayout.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

// Lets WindowRegistry open this window from its class name, as btrelatorioClick does with another
// one.
QV_REGISTER_WINDOW(TFrmFinanceiro);

namespace {

// Works on its own copy, so the caller's list keeps its order. The sort goes by character code,
// which puts a name beginning with Á after those beginning with Z.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace

TFrmFinanceiro::TFrmFinanceiro(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmFinanceiro"));
    setWindowTitle(QStringLiteral("Financeiro - Fluxo Caixa"));
    resize(980, 640);

    auto* filterBox = named<QGroupBox>(this, "GroupBox1");
    filterBox->setTitle(QStringLiteral("Filtro"));
    buildFilter(filterBox);

    DBGrid1 = named<QTableView>(this, "DBGrid1");
    auto* binder = new GridBinder(DBGrid1, &dm->financeiro);
    // The binder is given a function to ask and not a copy of the flag, so it sees editing_ as it
    // stands at each question.
    binder->setFrozen([this] { return editing_; });
    // The two lists run in parallel: the third field, doc, is shown under Documento. The widths
    // below use the same positions counted from 0, so 330 belongs to historico at 4. A column
    // added in the middle needs an entry in both lists and shifts the widths after it.
    binder->model()->setColumns(
        {QStringLiteral("conta"), QStringLiteral("data"), QStringLiteral("doc"),
         QStringLiteral("docorigem"), QStringLiteral("historico"), QStringLiteral("credito"),
         QStringLiteral("debito")},
        {QStringLiteral("Conta"), QStringLiteral("Data"), QStringLiteral("Documento"),
         QStringLiteral("Doc. Origem"), QStringLiteral("Histórico"), QStringLiteral("Entrada"),
         QStringLiteral("Saída")});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(false);
    DBGrid1->setColumnWidth(0, 60);
    DBGrid1->setColumnWidth(1, 85);
    DBGrid1->setColumnWidth(2, 110);
    DBGrid1->setColumnWidth(3, 110);
    DBGrid1->setColumnWidth(4, 330);
    DBGrid1->setColumnWidth(5, 100);
    DBGrid1->setColumnWidth(6, 100);
    connect(DBGrid1, &QTableView::clicked, this, &TFrmFinanceiro::DBGrid1CellClick);

    auto* bar = named<QWidget>(this, "Panel1");
    // The bar creates the buttons and the members point to the same ones, so bar_.setMode and the
    // handlers here act on the same widgets.
    bar_ = RecordBarLayout::make(bar);
    btprimeiro = bar_.btprimeiro;
    btanterior = bar_.btanterior;
    btproximo = bar_.btproximo;
    btultimo = bar_.btultimo;
    btnovo = bar_.btnovo;
    btalterar = bar_.btalterar;
    btgravar = bar_.btgravar;
    btexcluir = bar_.btexcluir;
    btrelatorio = bar_.btrelatorio;
    btcancelar = bar_.btcancelar;
    BitBtn2 = RecordBarLayout::button(bar, "BitBtn2", QStringLiteral("Cheque"),
                                      QStringLiteral("Emissão de Cheques"));
    auto* tools = new QHBoxLayout(bar);
    tools->setContentsMargins(0, 0, 0, 0);
    bar_.addTo(tools, {BitBtn2});
    tools->addStretch();
    // Serves as storage and not as display: its text is the key of the movement in the panel.
    // While it is empty, Alterar and the removal do not go ahead.
    lbcodigo = named<QLabel>(bar, "lbcodigo");
    lbcodigo->setVisible(false);
    // The bar hands over the step as a pointer to a Query method, so one function serves all the
    // move buttons.
    bar_.onMove(this, [this](void (Query::*step)()) { moveInList(step); });
    connect(btnovo, &QPushButton::clicked, this, &TFrmFinanceiro::btnovoClick);
    connect(btalterar, &QPushButton::clicked, this, &TFrmFinanceiro::btalterarClick);
    connect(btgravar, &QPushButton::clicked, this, &TFrmFinanceiro::btgravarClick);
    connect(btexcluir, &QPushButton::clicked, this, &TFrmFinanceiro::btexcluirClick);
    connect(btrelatorio, &QPushButton::clicked, this, &TFrmFinanceiro::btrelatorioClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmFinanceiro::BitBtn2Click);
    connect(btcancelar, &QPushButton::clicked, this, &TFrmFinanceiro::btcancelarClick);

    buildRecordPanel();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(filterBox);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(bar);
    layout->addWidget(P_Dados);

    // Tab goes through the filter, the grid, the buttons and then the record panel. This differs
    // from the order in which the widgets are created, so it has to be set pair by pair.
    QWidget* order[] = {medatainicial, medatafinal, edcc,        edhistoricoI,    btfiltrar,
                        DBGrid1,       btprimeiro,  btanterior,  btproximo,       btultimo,
                        btnovo,        btalterar,   btgravar,    btexcluir,       btrelatorio,
                        BitBtn2,       btcancelar,  edconta,     cbconta,         medata,
                        eddoc,         eddocorigem, edhistorico, cbvendedor,      cbplanoconta,
                        rbentrada,     rbsaida,     edvalor,     edcontrapartida, cbcontrapartida};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Has to come after buildRecordPanel and buildFilter, because P_Dados and btfiltrar are handed
    // to the bar here and are null before that.
    SetBrowseButtons();
}

TFrmFinanceiro::~TFrmFinanceiro() = default;

// The labels are created without a parent and pass to the box when its layout takes them. Typing
// in these fields does not touch the list: the values count when btfiltrar is clicked.
void TFrmFinanceiro::buildFilter(QWidget* box) {
    medatainicial = named<MaskedDateEdit>(box, "medatainicial");
    medatafinal = named<MaskedDateEdit>(box, "medatafinal");
    edcc = upperEdit(box, "edcc");
    edcc->setMaxLength(10);
    edcc->setMaximumWidth(80);
    edhistoricoI = upperEdit(box, "edhistoricoI");
    btfiltrar = RecordBarLayout::button(box, "btfiltrar", QStringLiteral("&Filtrar"));
    auto* row = new QHBoxLayout(box);
    row->addWidget(new QLabel(QStringLiteral("Período")));
    row->addWidget(medatainicial);
    row->addWidget(new QLabel(QStringLiteral("à")));
    row->addWidget(medatafinal);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Conta")));
    row->addWidget(edcc);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Histórico")));
    row->addWidget(edhistoricoI, 1);
    row->addWidget(btfiltrar);
    connect(btfiltrar, &QPushButton::clicked, this, &TFrmFinanceiro::btfiltrarClick);
    onExit(medatainicial, [this] { medatainicialExit(); });
    onExit(medatafinal, [this] { medatafinalExit(); });
}

void TFrmFinanceiro::buildRecordPanel() {
    P_Dados = named<QGroupBox>(this, "P_Dados");
    edconta = upperEdit(P_Dados, "edconta");
    edconta->setMaxLength(10);
    cbconta = combo(P_Dados, "cbconta");
    cbconta->setMinimumWidth(220);
    medata = named<MaskedDateEdit>(P_Dados, "medata");
    eddoc = upperEdit(P_Dados, "eddoc");
    // The limit also cuts text set by the program. It must leave room for a generated number,
    // since a shortened one would no longer equal proposedDoc_ in typedTexts.
    eddoc->setMaxLength(15);
    eddocorigem = upperEdit(P_Dados, "eddocorigem");
    eddocorigem->setMaxLength(15);
    edhistorico = combo(P_Dados, "edhistorico");
    edhistorico->setMinimumWidth(360);
    cbvendedor = combo(P_Dados, "cbvendedor");
    cbvendedor->setMinimumWidth(200);
    cbplanoconta = combo(P_Dados, "cbplanoconta");
    cbplanoconta->setMinimumWidth(300);
    auto* direction = named<QGroupBox>(P_Dados, "GroupBox2");
    rbentrada = named<QRadioButton>(direction, "rbentrada");
    rbentrada->setText(QStringLiteral("Entrada"));
    // One direction is checked from the start, so typedTexts can read rbentrada alone: unchecked
    // means Saída.
    rbentrada->setChecked(true);
    rbsaida = named<QRadioButton>(direction, "rbsaida");
    rbsaida->setText(QStringLiteral("Saida"));
    auto* directionRow = new QHBoxLayout(direction);
    directionRow->setContentsMargins(4, 2, 4, 2);
    directionRow->addWidget(rbentrada);
    directionRow->addWidget(rbsaida);
    edvalor = moneyEdit(P_Dados, "edvalor");
    edcontrapartida = upperEdit(P_Dados, "edcontrapartida");
    edcontrapartida->setMaxLength(10);
    cbcontrapartida = combo(P_Dados, "cbcontrapartida");
    cbcontrapartida->setMinimumWidth(220);

    auto* g = new QGridLayout(P_Dados);
    // Each row given here takes two rows of the grid, the label above its field. Valor R$ in row 2
    // has its label in grid row 4 and its field in 5, which is why the direction box, having its
    // own title, is placed directly in grid row 5.
    const auto add = [g](int row, int col, const QString& label, QWidget* w, int span = 1) {
        g->addWidget(new QLabel(label), row * 2, col, 1, span);
        g->addWidget(w, row * 2 + 1, col, 1, span);
    };
    add(0, 0, QStringLiteral("Conta"), edconta);
    add(0, 1, QStringLiteral("Descrição da Conta"), cbconta, 2);
    add(0, 3, QStringLiteral("Data"), medata);
    add(0, 4, QStringLiteral("Documento"), eddoc);
    add(0, 5, QStringLiteral("Doc. Origem"), eddocorigem);
    add(1, 0, QStringLiteral("Histórico"), edhistorico, 3);
    add(1, 3, QStringLiteral("Vendedor"), cbvendedor, 3);
    add(2, 0, QStringLiteral("Plano de Contas"), cbplanoconta, 3);
    g->addWidget(direction, 5, 3, 1, 2);
    add(2, 5, QStringLiteral("Valor R$"), edvalor);
    add(3, 0, QStringLiteral("Contra Partida"), edcontrapartida);
    add(3, 1, QStringLiteral("Descrição da Contra Partida"), cbcontrapartida, 2);

    onExit(edconta, [this] { edcontaExit(); });
    onExit(cbconta, [this] { cbcontaExit(); });
    onEnter(medata, [this] { medataEnter(); });
    onExit(medata, [this] { medataExit(); });
    onExit(cbplanoconta, [this] { cbplanocontaExit(); });
    onExit(edvalor, [this] { edvalorExit(); });
    onExit(edcontrapartida, [this] { edcontrapartidaExit(); });
    onExit(cbcontrapartida, [this] { cbcontrapartidaExit(); });
    onExit(cbvendedor, [this] { cbvendedorExit(); });
}

// The lists are filled and the filter is set to today on the first showing alone. Later showings
// keep what the operator has chosen.
void TFrmFinanceiro::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Accepting and rejecting a Qt dialog both end in done, so the list is closed either way. The
// dataset belongs to the data module and would otherwise stay open after the window.
void TFrmFinanceiro::done(int result) {
    dm->financeiro.close();
    FormBase::done(result);
}

void TFrmFinanceiro::FormShow() {
    dialogs::attempt([&] {
        CashEntry entry(*dm);
        edhistorico->clear();
        edhistorico->addItems(entry.histories());
        setCombo(edhistorico, QString());
        SetBrowseButtons();
        const QDate today = Clock::today();
        // The dates must be set before the filter runs, because btfiltrarClick does nothing
        // without two valid dates. The window thus opens on today's movements.
        medatainicial->setDate(today);
        medatafinal->setDate(today);
        // This call has its own attempt, so a failure in the list does not stop the combos below
        // from being filled.
        btfiltrarClick();
        cbplanoconta->clear();
        cbplanoconta->addItems(PlanAccountRule(*dm).keys());
        fitPopup(cbplanoconta);
        cbvendedor->clear();
        cbvendedor->addItems(entry.sellers());
        // One reading of the account names serves both the account and the counter account.
        const QStringList accounts = sorted(AccountLedger(dm->ZConnection1).names());
        for (QComboBox* c : {cbconta, cbcontrapartida}) {
            c->clear();
            c->addItems(accounts);
        }
        // Filling an empty combo selects its first item. Without this step the first account,
        // seller and plan account would look chosen.
        for (QComboBox* c : {cbplanoconta, cbvendedor, cbconta, cbcontrapartida})
            setCombo(c, QString());
    });
}

void TFrmFinanceiro::btfiltrarClick() {
    // With a missing or invalid date the list and the stored filter both stay as they were.
    if (!medatainicial->date().isValid() || !medatafinal->date().isValid())
        return;
    // Kept so that a save can list the same selection again, even if the filter fields have been
    // retyped meanwhile.
    filter_ =
        CashFilter{medatainicial->date(), medatafinal->date(), edcc->text(), edhistoricoI->text()};
    dialogs::attempt([&] { CashEntry(*dm).filter(*filter_); });
}

// The flag and the buttons must change together: btcancelarClick reads the mode from btnovo, while
// the other handlers read it from editing_.
void TFrmFinanceiro::SetEditButtons() {
    editing_ = true;
    bar_.setMode(true, P_Dados, {btfiltrar});
}

void TFrmFinanceiro::SetBrowseButtons() {
    // The record fields' exits check nothing once the panel is left.
    editing_ = false;
    bar_.setMode(false, P_Dados, {btfiltrar});
}

// The account, the date, the seller and the direction are left in place, so the next entry starts
// from them. The key in lbcodigo is not touched either.
void TFrmFinanceiro::ClearCashEntryFields() {
    for (QComboBox* c : {cbplanoconta, edhistorico, cbcontrapartida})
        setCombo(c, QString());
    for (QLineEdit* e :
         std::initializer_list<QLineEdit*>{eddoc, eddocorigem, edvalor, edcontrapartida})
        e->clear();
    // Goes together with the document field. A proposal left behind could match a number the clerk
    // types later and make it count as generated.
    proposedDoc_.clear();
}

// Copies the current movement of the list into the panel. A closed or empty list leaves the panel
// as it is.
void TFrmFinanceiro::LoadCashEntry() {
    dialogs::attempt([&] {
        if (!dm->financeiro.isActive() || dm->financeiro.isEmpty())
            return;
        // The movement is read whole before the first field is written, so a failed reading leaves
        // the earlier contents complete.
        const LoadedCashEntry loaded = CashEntry(*dm).load();
        const CashEntryTexts& t = loaded.texts;
        lbcodigo->setText(QString::number(loaded.codigo));
        edconta->setText(t.conta);
        if (!t.conta.isEmpty())
            setCombo(cbconta, loaded.contaNome);
        medata->setText(t.data);
        // A document loaded from a saved movement is not a proposal, so a later change sends it
        // with docProposed false.
        proposedDoc_.clear();
        eddoc->setText(t.doc);
        eddocorigem->setText(t.docorigem);
        setCombo(edhistorico, t.historico);
        setCombo(cbplanoconta, t.planoconta);
        setCombo(cbvendedor, t.vendedor);
        (t.entrada ? rbentrada : rbsaida)->setChecked(true);
        edvalor->setText(t.valor);
    });
}

void TFrmFinanceiro::DBGrid1CellClick() {
    // A click on the grid during editing would otherwise overwrite what is being typed.
    if (!editing_)
        LoadCashEntry();
}

void TFrmFinanceiro::moveInList(void (Query::*move)()) {
    Query& list = dm->financeiro;
    // A closed list cannot be moved in. LoadCashEntry tests this again for itself, so the call
    // below needs no condition.
    if (list.isActive())
        (list.*move)();
    LoadCashEntry();
}

// Gathers the panel as plain text, without converting or checking it. The save, the removal and
// the cheque all take their data from here, so a new field has to be added here to reach them.
CashEntryTexts TFrmFinanceiro::typedTexts() const {
    CashEntryTexts t;
    t.conta = edconta->text();
    t.data = medata->text();
    t.doc = eddoc->text();
    // The number counts as proposed while it stands exactly as generated; one changed character
    // makes it the clerk's own. The test for an empty proposal is needed because two empty texts
    // are equal, and a missing document would pass as a proposed one.
    t.docProposed = !proposedDoc_.isEmpty() && t.doc == proposedDoc_;
    t.docorigem = eddocorigem->text();
    t.historico = edhistorico->currentText();
    t.planoconta = cbplanoconta->currentText();
    t.vendedor = cbvendedor->currentText();
    t.entrada = rbentrada->isChecked();
    t.valor = edvalor->text();
    t.contrapartida = edcontrapartida->text();
    return t;
}

void TFrmFinanceiro::btnovoClick() {
    EditMode = 1;
    ClearCashEntryFields();
    // The panel is switched to editing before the focus is set, since Qt gives no focus to a
    // disabled widget.
    SetEditButtons();
    edconta->setFocus();
}

void TFrmFinanceiro::btalterarClick() {
    // A change needs the key of a saved movement. Any EditMode other than 1 makes the save use
    // that key.
    if (lbcodigo->text().isEmpty())
        return;
    EditMode = 0;
    SetEditButtons();
    edconta->setFocus();
}

void TFrmFinanceiro::btcancelarClick() {
    // The button has two uses. While btnovo is enabled the window is browsing and is closed;
    // otherwise the entry being typed is dropped and the window goes back to browsing.
    if (btnovo->isEnabled()) {
        reject();
        return;
    }
    SetBrowseButtons();
    ClearCashEntryFields();
}

// Sends the operator to the field that caused the refusal. The switch has no default, so a
// compiler that checks enumerations can point out a new outcome without a field. NotFound and
// Saved belong to no field.
void TFrmFinanceiro::focusRefused(CashEntry::Outcome outcome) {
    switch (outcome) {
    case CashEntry::Outcome::UnknownAccount:
        behaviour().refocus(edconta);
        break;
    case CashEntry::Outcome::InvalidDate:
        behaviour().refocus(medata);
        break;
    case CashEntry::Outcome::PlanRefused:
        behaviour().refocus(cbplanoconta);
        break;
    case CashEntry::Outcome::UnknownSeller:
        behaviour().refocus(cbvendedor);
        break;
    case CashEntry::Outcome::DocumentRequired:
        behaviour().refocus(eddoc);
        break;
    case CashEntry::Outcome::UnknownCounterAccount:
        behaviour().refocus(edcontrapartida);
        break;
    case CashEntry::Outcome::InvalidAmount:
        behaviour().refocus(edvalor);
        break;
    case CashEntry::Outcome::DocumentTooLong:
        behaviour().refocus(eddoc);
        break;
    case CashEntry::Outcome::OriginDocumentTooLong:
        behaviour().refocus(eddocorigem);
        break;
    case CashEntry::Outcome::HistoryTooLong:
        behaviour().refocus(edhistorico);
        break;
    case CashEntry::Outcome::NotFound:
    case CashEntry::Outcome::Saved:
        break;
    }
}

void TFrmFinanceiro::btgravarClick() {
    if (!editing_)
        return;
    // Taken before the database is called, because a failed insert clears the fields.
    const CashEntryTexts typed = typedTexts();
    CashEntry entry(*dm);
    CashEntry::Result r;
    bool failed = false;
    // The two ways fail differently. A failed insert clears the entry and carries on to browsing
    // and a fresh list, while a failed change returns here with editing still on and the typed
    // values in place.
    if (EditMode == 1) {
        try {
            r = entry.insert(typed);
        } catch (const std::exception&) {
            // A database failure: nothing of the entry was kept.
            dialogs::error(QStringLiteral("Erro ao Inserir Registro!"));
            ClearCashEntryFields();
            failed = true;
        }
    } else if (!dialogs::attempt([&] { r = entry.change(lbcodigo->text().toInt(), typed); })) {
        return;
    }
    // After a failed insert r was not assigned, so failed has to be tested before its outcome is
    // looked at.
    if (!failed && r.outcome != CashEntry::Outcome::Saved) {
        if (r.outcome == CashEntry::Outcome::InvalidDate ||
            r.outcome == CashEntry::Outcome::UnknownSeller)
            dialogs::error(r.message);
        else
            dialogs::inform(r.message);
        // A movement gone meanwhile ends the change; any other refusal
        // sends the operator to the field.
        if (r.outcome != CashEntry::Outcome::NotFound) {
            focusRefused(r.outcome);
            return;
        }
    }
    if (!failed && r.outcome == CashEntry::Outcome::Saved) {
        // The saved movement is the one loaded: Alterar changes it. Its
        // document is the one written, the next free second when the number
        // proposed was taken meanwhile.
        lbcodigo->setText(QString::number(r.codigo));
        eddoc->setText(r.doc);
        // The document is now a saved one. Keeping the proposal would mark it as generated again
        // when this movement is changed.
        proposedDoc_.clear();
    }
    // Comes before the list is read again, because the grid's binder is told it is frozen while
    // editing_ is true.
    SetBrowseButtons();
    if (filter_)
        dialogs::attempt([&] {
            // Filtering reads the list anew, so the cursor is then put back on the movement by its
            // key. A movement dated yesterday is not there to be found when the filter covers
            // today.
            entry.filter(*filter_);
            if (!lbcodigo->text().isEmpty())
                dm->financeiro.locate(QStringLiteral("codigo"), lbcodigo->text().toInt());
        });
}

void TFrmFinanceiro::btexcluirClick() {
    if (edconta->text().isEmpty() || lbcodigo->text().isEmpty()) {
        dialogs::inform(QStringLiteral("Selecione um Registro"));
        DBGrid1->setFocus();
        return;
    }
    // Yes alone continues. No and Cancel both leave the movement as it is.
    if (dialogs::message(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Atenção"),
                         DialogIcon::Question, DialogButtons::YesNoCancel) != DialogResult::Yes)
        return;
    const auto motive = dialogs::inputBox(QStringLiteral("Digite Motivo da Exclusão"),
                                          QStringLiteral("Exclusão do Título"));
    // Leaving the box without an answer gives no value and stops the removal.
    if (!motive)
        return;
    // The texts in the panel go along with the key and the motive. On a failure the handler ends
    // with the panel and the key kept, so the removal can be tried again.
    const bool done = dialogs::attempt(
        [&] { CashEntry(*dm).remove(lbcodigo->text().toInt(), typedTexts(), *motive); });
    if (!done)
        return;
    // The key goes as soon as the movement is removed, so that Alterar cannot be started on it.
    // The list is then filtered by the fields as they stand now, and not by the stored filter as
    // after a save.
    lbcodigo->clear();
    ClearCashEntryFields();
    btfiltrarClick();
}

void TFrmFinanceiro::btrelatorioClick() {
    // The window is opened by name, so this code does not depend on its class. Where it is not
    // registered, the operator gets a message.
    if (WindowRegistry::open(QStringLiteral("TFrmRelCCImp"), this) ==
        WindowRegistry::OpenResult::NotAvailable)
        dialogs::inform(QStringLiteral("Janela ainda não disponível"));
}

void TFrmFinanceiro::BitBtn2Click() {
    // The cheque is made from the texts in the panel, so an empty amount is taken as no movement
    // chosen.
    if (edvalor->text().isEmpty()) {
        dialogs::inform(QStringLiteral("Escolha um Título"));
        return;
    }
    const auto answer = dialogs::inputBox(QStringLiteral("Impressão de Cheque Individual"),
                                          QStringLiteral("Digite: 1  - para Nominal"));
    if (!answer)
        return;
    dialogs::attempt([&] {
        // The answer must be exactly 1 for a cheque made out to a name. An empty answer, 01 or any
        // other text gives the other form.
        const ChequeLabels labels =
            CashEntry(*dm).cheque(typedTexts(), *answer == QLatin1String("1"));
        ChequeReport report(labels);
        reports::preview(ReportDocument(report), this);
    });
}

// A known code fills in the account name and moves straight to the date, past the name combo. An
// unknown code is cleared after the message, so it does not stay in the panel.
void TFrmFinanceiro::edcontaExit() {
    if (!editing_ || edconta->text().isEmpty())
        return;
    if (const auto name = AccountLedger(dm->ZConnection1).nameOf(edconta->text())) {
        setCombo(cbconta, *name);
        medata->setFocus();
        return;
    }
    dialogs::inform(AccountLedger::notRegistered());
    edconta->clear();
}

// The reverse of edcontaExit: the name finds the code. An unknown name is emptied and the focus
// returns to the combo.
void TFrmFinanceiro::cbcontaExit() {
    if (!editing_ || cbconta->currentText().isEmpty())
        return;
    if (const auto code = AccountLedger(dm->ZConnection1).codeOf(cbconta->currentText())) {
        edconta->setText(*code);
        return;
    }
    dialogs::inform(AccountLedger::notRegistered());
    setCombo(cbconta, QString());
    cbconta->setFocus();
}

void TFrmFinanceiro::medataEnter() {
    if (!medata->isBlank())
        return;
    // The shop's day: an entry typed at 22:00 of 31/12 belongs to that year.
    dialogs::attempt([&] { medata->setDate(Clock::today()); });
    // With the proposed day selected, typing another date replaces it.
    medata->selectAll();
}

void TFrmFinanceiro::medataExit() {
    // A blank date may be left here; the save judges it again together with the other fields.
    if (!editing_ || medata->isBlank() || medata->date().isValid())
        return;
    dialogs::error(QStringLiteral("Data Inválida!"));
    medata->setFocus();
}

void TFrmFinanceiro::cbplanocontaExit() {
    if (!editing_ || cbplanoconta->currentText().isEmpty())
        return;
    // An empty message means the plan account is accepted. A refused one stays in the combo so
    // that it can be corrected.
    const QString message =
        PlanAccountRule::message(PlanAccountRule(*dm).check(cbplanoconta->currentText()));
    if (message.isEmpty())
        return;
    dialogs::inform(message);
    cbplanoconta->setFocus();
}

void TFrmFinanceiro::edvalorExit() {
    if (!editing_ || edvalor->text().trimmed().isEmpty())
        return;
    // A refused amount throws, as the save refuses it: the clerk is put back
    // on the field, its text selected, and nothing is rewritten.
    const TypedAmount amount = PositiveAmount(QStringLiteral("Valor R$"), edvalor->text());
    if (!amount.accepted())
        throw ConversionError(amount.refusal);
    // Reached by an accepted amount alone, which is written back in the money format.
    edvalor->setText(FormatMoney(amount.value));
}

// Fills in a document number from the current time when the field is empty; a number already there
// is kept. The proposal goes both into the field and into proposedDoc_, and typedTexts compares
// the two. If neither has changed at the save, the entry is sent as proposed and another number
// may be written in its place.
void TFrmFinanceiro::proposeDocument() {
    if (!eddoc->text().isEmpty())
        return;
    proposedDoc_ = GeneratedDocumentNumber(Clock::now());
    eddoc->setText(proposedDoc_);
}

// A known counter account completes the entry: the document is proposed if missing, the name is
// shown and the focus goes to the save button. An empty code changes nothing.
void TFrmFinanceiro::edcontrapartidaExit() {
    if (!editing_ || edcontrapartida->text().isEmpty())
        return;
    if (const auto name = AccountLedger(dm->ZConnection1).nameOf(edcontrapartida->text())) {
        proposeDocument();
        setCombo(cbcontrapartida, *name);
        btgravar->setFocus();
        return;
    }
    dialogs::inform(AccountLedger::notRegistered());
    edcontrapartida->clear();
}

void TFrmFinanceiro::cbcontrapartidaExit() {
    if (!editing_)
        return;
    // An entry may go without a counter account. An empty combo leads on to the save button
    // without proposing a document.
    if (cbcontrapartida->currentText().isEmpty()) {
        btgravar->setFocus();
        return;
    }
    if (const auto code = AccountLedger(dm->ZConnection1).codeOf(cbcontrapartida->currentText())) {
        proposeDocument();
        // The code is what is saved: typedTexts reads edcontrapartida and not this combo.
        edcontrapartida->setText(*code);
        btgravar->setFocus();
        return;
    }
    dialogs::inform(AccountLedger::notRegistered());
    setCombo(cbcontrapartida, QString());
    cbcontrapartida->setFocus();
}

// Checks that the seller exists and leaves the typed name in place when it does not, with the
// focus back on it.
void TFrmFinanceiro::cbvendedorExit() {
    if (!editing_ || cbvendedor->currentText().isEmpty())
        return;
    if (CashEntry(*dm).sellerExists(cbvendedor->currentText()))
        return;
    dialogs::error(QStringLiteral("Vendedor não Localizado!"));
    cbvendedor->setFocus();
}

// The two filter dates are checked in both modes, as they do not belong to the entry being edited.
void TFrmFinanceiro::medatainicialExit() {
    period::checkStart(medatainicial, QStringLiteral("Atenção"));
}

void TFrmFinanceiro::medatafinalExit() {
    period::checkEnd(medatainicial, medatafinal, QStringLiteral("Atenção"));
}

} // namespace qv
