/*
 * Runs the payables window: it builds the entry and consult pages, fills their choices on the
 * first showing, switches the controls between browsing and editing, and checks fields as they are
 * left. The constructor must build both pages first, since the other methods use their widgets
 * without testing them. The consult list lives in the data module's DocPagarGeral, so clearing the
 * consult closes that query. The exit checks share one pattern: an empty field passes, a bad one
 * goes to refuse with a message, and a good amount or rate is written back formatted.
 */
#include "payables/TFrmPagar.h"
#include "books/PlanAccountRule.h"
#include "data/Tdm.h"
#include "payables/PayableEntry.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/WindowRegistry.h"
#include "routines/AmountBounds.h"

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
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmPagar);

TFrmPagar::TFrmPagar(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmPagar"));
    setWindowTitle(QStringLiteral("Financeiro - Contas a Pagar"));
    resize(1017, 520);
    PageControl1 = named<QTabWidget>(this, "PageControl1");
    PageControl1->setFocusPolicy(Qt::NoFocus);
    TabSheet3 = named<QWidget>(PageControl1, "TabSheet3");
    TabSheet2 = named<QWidget>(PageControl1, "TabSheet2");
    PageControl1->addTab(TabSheet3, QStringLiteral("Dados Gerais"));
    PageControl1->addTab(TabSheet2, QStringLiteral("&Consulta"));
    buildEntryPage();
    buildConsultPage();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(PageControl1);
}

TFrmPagar::~TFrmPagar() = default;

// Qt sends a show event each time the window reappears; the flag keeps a later one from wiping the
// consult and reloading the choices.
void TFrmPagar::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmPagar::FormShow() {
    ClearConsultFields();
    SetBrowseMode();
    PayableEntry entry(*dm);
    const QStringList kinds = entry.kindTexts();
    // Each combo is emptied before it is filled, so running FormShow again does not double the
    // entries.
    cbtipo->clear();
    cbtipo->addItems(kinds);
    cbtipoI->clear();
    cbtipoI->addItems(kinds);
    const QStringList plans = PlanAccountRule(*dm).keys();
    for (QComboBox* c : {cbplconta, cbplanoconta, cbplanojuros}) {
        c->clear();
        c->addItems(plans);
        // Qt selects the first entry when an empty combo is filled, so the choice is reset after
        // the items are added.
        setCombo(c, QString());
        fitPopup(c);
    }
    cbconta->clear();
    cbconta->addItems(entry.accountDescriptions());
    for (QComboBox* c : {cbtipo, cbtipoI, cbconta})
        setCombo(c, QString());
}

bool TFrmPagar::formKeyPress(QKeyEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    if (event->key() == Qt::Key_F10 && (focus == edfornecedor || focus == edfornecedorI)) {
        pickSupplier();
        return true;
    }
    // The focus may sit on a child of the grid, such as a cell editor, so ancestors are tested
    // too.
    const bool inGrid = focus && (focus == DBGrid1 || DBGrid1->isAncestorOf(focus));
    if (inGrid && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        DBGrid1DblClick();
        return true;
    }
    if (inGrid && event->key() == Qt::Key_F5) {
        authorizeCurrent();
        return true;
    }
    return false;
}

void TFrmPagar::pickSupplier() {
    // A double click in the registry writes into the consult's field while
    // the window browses (btnovo enabled), else into the record's; Enter
    // always writes into the record's.
    const PickTarget target([this](const PickedRow& row) {
        // btnovo doubles as the sign of browsing: SetEditMode disables it and SetBrowseMode
        // enables it. Changing when it is enabled also changes which field a double click fills.
        const bool consult = row.gesture == PickedRow::Gesture::DoubleClick && btnovo->isEnabled();
        PickTarget::put(consult ? edfornecedorI : edfornecedor, row.text(QStringLiteral("codigo")));
        return true;
    });
    WindowRegistry::pick(QStringLiteral("TFrmCadfornecedores"), this, target);
}

// Switches controls only; the EditMode member is not set here. Moving to another title is blocked
// while fields are open, and the settlement panel is closed.
void TFrmPagar::SetEditMode() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{btbaixar, btprimeiro, btanterior, btproximo, btultimo,
                                         btnovo, btalterar, btexcluir, btrelatorio})
        w->setEnabled(false);
    btgravar->setEnabled(true);
    btcancelar->setText(QStringLiteral("Cancelar"));
    P_dados->setEnabled(true);
    P_Baixar->setEnabled(false);
}

// The reverse of SetEditMode, except that P_Baixar is left as it stands. The same button leaves
// the window here and cancels during an edit, as its caption tells.
void TFrmPagar::SetBrowseMode() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{btbaixar, btnovo, btexcluir, btalterar, btprimeiro,
                                         btanterior, btproximo, btultimo, btrelatorio})
        w->setEnabled(true);
    btgravar->setEnabled(false);
    P_dados->setEnabled(false);
    btcancelar->setText(QStringLiteral("Sair"));
}

void TFrmPagar::ClearTitleFields() {
    for (QLineEdit* e :
         std::initializer_list<QLineEdit*>{edfornecedor, EdDocumento, meemissao, mevencto, edvalor,
                                           EdLocal, EdJurosVlr, EdJurosPerc, EdMultaPerc, eddesc,
                                           mepgtoate, mepagto, EdJuros, EdDesconto, edvalorpago})
        e->clear();
    lbfornecedor->clear();
    Memo1->clear();
    for (QComboBox* c : {cbtipo, cbconta, cbplanoconta})
        setCombo(c, QString());
    // Comes after the supplier and number are emptied, because the series are listed for what
    // those two fields hold.
    listNoteSeries(QString(), true);
}

void TFrmPagar::ClearSettlementFields() {
    for (QComboBox* c : {cbconta, cbplanoconta, cbplanojuros})
        setCombo(c, QString());
    for (QLineEdit* e :
         std::initializer_list<QLineEdit*>{mepagto, eddocorigem, EdJuros, EdDesconto, edvalorpago})
        e->clear();
}

void TFrmPagar::ClearConsultFields() {
    for (QLabel* l : {lbvencidos, lbvencer, lbaberto, lbliquidados, lbtotal, lbfornecedorI})
        l->clear();
    setCombo(cbtipoI, QString());
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{
             MeDataInicial, MeDataFinal, medtinicial, medtfinal, meinicial, mefinal, edfornecedorI})
        e->clear();
    // With the query closed the grid has no rows, and positionOn does nothing until the next
    // consult.
    dm->DocPagarGeral.close();
}

// An empty label gives 0, since toInt returns 0 for a text that is no number.
int TFrmPagar::currentCod() const {
    return lbcodigo->text().toInt();
}

void TFrmPagar::positionOn(const char* column, const QVariant& value) {
    Query& list = dm->DocPagarGeral;
    if (list.isActive())
        list.locate(QLatin1String(column), value);
}

void TFrmPagar::dateExit(MaskedDateEdit* edit) {
    // An untouched mask passes, so a date may be left out; a partial or impossible one, such as
    // 31/02, is refused.
    if (edit->isBlank() || edit->text().isEmpty() || edit->date().isValid())
        return;
    refuse(edit, QStringLiteral("Data Inválida!"));
}

bool TFrmPagar::amountExit(QLineEdit* edit, const QString& field, bool aboveZero) {
    if (edit->text().trimmed().isEmpty())
        return true;
    // A title's value is refused as its save refuses it (above zero); the
    // other amounts may be 0.
    if (aboveZero) {
        // This reader reports a refusal in its result, while ReadTypedMoney below throws; both end
        // in refuse and false, so callers see no difference.
        const TypedAmount amount = PositiveAmount(field, edit->text());
        if (!amount.accepted()) {
            refuse(edit, amount.refusal);
            return false;
        }
        edit->setText(FormatMoney(amount.value));
        return true;
    }
    try {
        edit->setText(FormatMoney(ReadTypedMoney(field, edit->text())));
        return true;
    } catch (const std::exception& e) {
        // what() returns bytes, read here as UTF-8 to keep the accents of the message.
        refuse(edit, QString::fromUtf8(e.what()));
        return false;
    }
}

bool TFrmPagar::rateExit(QLineEdit* edit, const QString& field) {
    if (edit->text().trimmed().isEmpty())
        return true;
    const TypedAmount rate = TypedPercent(field, edit->text());
    if (!rate.accepted()) {
        refuse(edit, rate.refusal);
        return false;
    }
    // The pattern has no thousands separator and always shows two decimals, so a rate of 2.5 is
    // written with 2 and 50.
    edit->setText(FormatFloat(QStringLiteral("0.00"), rate.value));
    return true;
}

void TFrmPagar::planExit(QComboBox* c) {
    if (c->currentText().isEmpty()) {
        // The interest account may not stay empty once interest is typed: the focus returns to it
        // without a message. Any text in EdJuros counts, even a zero amount.
        if (c == cbplanojuros && !EdJuros->text().isEmpty())
            c->setFocus();
        return;
    }
    // An empty message means the account is accepted; otherwise the text is shown as information
    // rather than with refuse's default icon.
    const QString message = PlanAccountRule::message(PlanAccountRule(*dm).check(c->currentText()));
    if (message.isEmpty())
        return;
    refuse(c, message, DialogIcon::Information);
}

} // namespace qv
