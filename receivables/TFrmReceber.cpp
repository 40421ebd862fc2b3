/*
 * Runs the receivables window: its three pages, the switch between browsing and editing, and the
 * transfer of field contents into TitleTexts. FormShow() loads the lists on the first showing and
 * starts in browse mode. SetEditMode() and SetBrowseMode() then enable opposite sets of buttons,
 * and other methods read the mode back from those buttons. Handlers for entering a field are kept
 * in enters_ and started from the application's focus signal.
 */
#include "receivables/TFrmReceber.h"
#include "books/PlanAccountRule.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/WindowRegistry.h"
#include "receivables/ReceivableEntry.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmReceber);

TFrmReceber::TFrmReceber(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmReceber"));
    setWindowTitle(QStringLiteral("Contas a Receber"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    resize(1017, 488);

    PageControl1 = named<QTabWidget>(this, "PageControl1");
    // QTabWidget passes this policy on to its tab bar, so the Tab key and clicks on the tabs do
    // not move the focus there.
    PageControl1->setFocusPolicy(Qt::NoFocus);
    TabSheet1 = named<QWidget>(PageControl1, "TabSheet1");
    TabSheet2 = named<QWidget>(PageControl1, "TabSheet2");
    TabSheet3 = named<QWidget>(PageControl1, "TabSheet3");
    PageControl1->addTab(TabSheet1, QStringLiteral("Lançamento"));
    PageControl1->addTab(TabSheet2, QStringLiteral("&Consulta"));
    PageControl1->addTab(TabSheet3, QStringLiteral("&Gráfico"));
    // All three pages are built before the focus signal is connected, so no focus change reaches
    // onFocusChanged() while they are still incomplete.
    buildEntryPage();
    buildConsultPage();
    buildChartPage();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(PageControl1);

    // The signal reports focus changes in every window of the application; widgets not entered in
    // enters_ are simply not found.
    connect(qApp, &QApplication::focusChanged, this, &TFrmReceber::onFocusChanged);
}

TFrmReceber::~TFrmReceber() {
    // Hiding the window on its way out moves the focus; the entry handlers
    // are gone by then.
    disconnect(qApp, nullptr, this, nullptr);
}

// Keeps one handler per control: registering a second one replaces the first.
void TFrmReceber::onEnter(QWidget* control, std::function<void()> handler) {
    enters_.insert(control, std::move(handler));
}

// The selection waits for the next turn of the event loop, because the click that gave the field
// its focus would otherwise undo it. Passing the field as context drops the call if the field is
// destroyed first.
std::function<void()> TFrmReceber::todayIfBlank(MaskedDateEdit* e) {
    return [e] {
        if (e->isBlank())
            e->setDate(Clock::today());
        QTimer::singleShot(0, e, &QLineEdit::selectAll);
    };
}

// Focus on a direct child of a combo counts as focus on the combo, since that is the control
// handlers are registered for. When the application loses focus, now is null and the lookup finds
// nothing.
void TFrmReceber::onFocusChanged(QWidget*, QWidget* now) {
    if (now && now->parentWidget() && qobject_cast<QComboBox*>(now->parentWidget()))
        now = now->parentWidget();
    const auto it = enters_.constFind(now);
    // Handlers stay quiet while an exit handler is running, so a check that sends the focus back
    // to a field does not also set off that field's entry action.
    if (it != enters_.cend() && !behaviour().inExitHandler())
        (*it)();
}

void TFrmReceber::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Returning true marks the key as handled here. F10 works only in the three client fields, and
// Enter only in the grid.
bool TFrmReceber::formKeyPress(QKeyEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    if (event->key() == Qt::Key_F10 &&
        (focus == edcliente || focus == edclienteI || focus == edclienteII)) {
        openClientPicker();
        return true;
    }
    // The focus may be on the grid or on a widget inside it, so both are tested. The title is
    // loaded before the entry page is brought forward.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focus &&
        (focus == DBGrid1 || DBGrid1->isAncestorOf(focus))) {
        LoadReceivableTitle();
        PageControl1->setCurrentWidget(TabSheet1);
        return true;
    }
    return false;
}

// btnovo serves as the mode flag: SetBrowseMode() enables it and SetEditMode() disables it.
// Enabling it elsewhere would send the chosen client to the wrong fields.
void TFrmReceber::openClientPicker() {
    // The registry writes the chosen code back into this window's client
    // field (both consult fields while browsing).
    const PickTarget target =
        btnovo->isEnabled() ? PickTarget{edclienteI, edclienteII} : PickTarget{edcliente};
    WindowRegistry::pick(QStringLiteral("TFrmCadClientes"), this, target);
}

// Each source list is read once and shared by the combos that show it, plan accounts by two and
// kinds by two.
void TFrmReceber::FormShow() {
    dialogs::attempt([&] {
        ClearConsultTotals();
        SetBrowseMode();
        ReceivableEntry entry(*dm);
        const QStringList plans = PlanAccountRule(*dm).keys();
        cbplanoconta->clear();
        cbplanoconta->addItems(plans);
        cbplanojuros->clear();
        cbplanojuros->addItems(plans);
        fitPopup(cbplanoconta);
        fitPopup(cbplanojuros);
        cbconta->clear();
        cbconta->addItems(entry.accountDescriptions());
        const QStringList kinds = entry.kindTexts();
        cbtipo->clear();
        cbtipo->addItems(kinds);
        cbtipoI->clear();
        cbtipoI->addItems(kinds);
        // Must follow the filling, because adding entries to an empty combo selects the first one.
        for (QComboBox* c : {cbplanoconta, cbplanojuros, cbconta, cbtipo, cbtipoI})
            setCombo(c, QString());
        medatabase->setDate(Clock::today());
        PageControl1->setCurrentWidget(TabSheet1);
    });
}

// Locks navigation and the actions on a stored title while one is being edited. The button list is
// repeated in SetBrowseMode(), so a button added to only one of them would stay in the wrong state
// after a switch.
void TFrmReceber::SetEditMode() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{btprimeiro, btanterior, btproximo, btultimo, btnovo,
                                         btalterar, btexcluir, btRecibo, btgerarboleto, btbaixar})
        w->setEnabled(false);
    btgravar->setEnabled(true);
    btcancelar->setText(QStringLiteral("Cancelar"));
    P_dados->setEnabled(true);
    P_Baixar->setEnabled(false);
}

// Opposite of SetEditMode(), except that P_Baixar is disabled in both.
void TFrmReceber::SetBrowseMode() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{btprimeiro, btanterior, btproximo, btultimo, btnovo,
                                         btalterar, btexcluir, btRecibo, btgerarboleto, btbaixar})
        w->setEnabled(true);
    btgravar->setEnabled(false);
    btcancelar->setText(QStringLiteral("Sair"));
    P_dados->setEnabled(false);
    P_Baixar->setEnabled(false);
}

// The casts give the list one element type, as the amount fields are of a class derived from
// QLineEdit. The code label is left alone, so currentCod() still answers with the title shown
// before.
void TFrmReceber::ClearTitleFields() {
    for (QLineEdit* e : {edcliente, EdDocumento, ednf, static_cast<QLineEdit*>(edvalor),
                         static_cast<QLineEdit*>(edliquido), EdLocal, EdNossoNum, Edbanco,
                         edagencia, EdCC, Edcheque, static_cast<QLineEdit*>(edjuros),
                         static_cast<QLineEdit*>(eddesconto), static_cast<QLineEdit*>(edvalorpago)})
        e->clear();
    lbcliente->clear();
    cbnfserie->clear();
    // The series box is disabled as well as emptied, so whatever needs it must enable it again.
    cbnfserie->setEnabled(false);
    setCombo(cbtipo, QString());
    setCombo(cbconta, QString());
    setCombo(cbplanoconta, QString());
    meemissao->clear();
    mevencto->clear();
    mepagto->clear();
    Memo1->clear();
}

// Shares several fields with ClearTitleFields(), but also empties the interest plan account and
// the origin document, and leaves the title's own data in place.
void TFrmReceber::ClearSettlementFields() {
    setCombo(cbconta, QString());
    setCombo(cbplanoconta, QString());
    setCombo(cbplanojuros, QString());
    mepagto->clear();
    eddocorigem->clear();
    edjuros->clear();
    eddesconto->clear();
    edvalorpago->clear();
}

void TFrmReceber::ClearConsultTotals() {
    for (QLabel* l : {lbvencidos, lbvencer, lbaberto, lbliquidados, lbtotal})
        l->clear();
    // The dataset belongs to the shared data module, so closing it empties whatever else is
    // showing its rows.
    dm->DocReceberGeral.close();
}

// The label is the only source of the current title's code: "152" gives 152, while an empty or
// non-numeric text gives 0, which stands for no title.
int TFrmReceber::currentCod() const {
    bool ok = false;
    const int cod = lbcodigo->text().toInt(&ok);
    return ok ? cod : 0;
}

// Copies the fields exactly as displayed, dates and amounts included, without converting or
// checking them. That work is left to whoever receives the texts.
TitleTexts TFrmReceber::titleTexts() const {
    TitleTexts t;
    t.cliente = edcliente->text();
    t.clienteNome = lbcliente->text();
    t.doc = EdDocumento->text();
    t.nf = ednf->text();
    t.nfserie = cbnfserie->currentText();
    t.tipo = cbtipo->currentText();
    t.emissao = meemissao->text();
    t.vencto = mevencto->text();
    t.valor = edvalor->text();
    t.liquido = edliquido->text();
    t.localcob = EdLocal->text();
    t.nossoNumero = EdNossoNum->text();
    t.banco = Edbanco->text();
    t.ag = edagencia->text();
    t.contaCorrente = EdCC->text();
    t.cheque = Edcheque->text();
    t.obs = Memo1->toPlainText();
    return t;
}

} // namespace qv
