/*
 * Builds and drives a two-page registry window: a search page whose options, text field and grid
 * work on the dataset handed out by records_, and a record page of fields above a button bar.
 * Control runs from a search or general listing to a grid gesture, which either hands the row to
 * the window that asked for a lookup or copies it into the fields. Edit mode has no flag of its
 * own: it is the enabled state of btgravar, switched by SetEditButtons and SetBrowseButtons.
 * Derived windows add their controls once this constructor has made P_dados and its layout, and
 * supply loading, saving and the shown code through virtual methods.
 */
#include "registries/TFrmRegistryFrame.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "registries/RegistryRecords.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

namespace {

// Turns what is typed into lower case (e-mail and home page fields).
class LowerCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toLower();
        return Acceptable;
    }
};

QPushButton* button(QWidget* parent, const char* name, const QString& caption,
                    const QString& hint) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a field would
    // then click one of them.
    b->setAutoDefault(false);
    b->setToolTip(hint);
    return b;
}

// The record page's fields scroll up and down when a registry holds more
// of them than the screen is tall; sideways they keep the room they ask.
class RecordScroll : public QScrollArea {
public:
    // The inner widget follows the width of the viewport, and with no horizontal bar anything
    // wider would be cut off. That is why both size hints below ask for the full width of the
    // fields.
    explicit RecordScroll(QWidget* parent) : QScrollArea(parent) {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    QSize minimumSizeHint() const override {
        // Only the width is made binding; the height stays at the small minimum of the stock
        // scroll area, so the page can shrink and scroll. The widget is tested because a hint may
        // be asked for before setWidget.
        return {contentWidth(widget() ? widget()->minimumSizeHint().width() : 0),
                QScrollArea::minimumSizeHint().height()};
    }
    QSize sizeHint() const override {
        // The stock hint of a scroll area is capped, so the full height of the fields is asked for
        // here. TFrmRegistryFrame::showEvent later holds the window to the screen.
        const QSize fields = widget() ? widget()->sizeHint() : QSize();
        return {contentWidth(fields.width()), fields.height() + 2 * frameWidth()};
    }

private:
    // Room for the vertical bar is reserved even while it is hidden, so its appearance does not
    // cover the last column. With fields 600 wide, a bar of 16 and no frame, the result is 616.
    int contentWidth(int fields) const {
        return fields + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
    }
};

} // namespace

namespace pick {

// The caller is checked before the rows, so a window opened plainly gets NoCaller even when its
// list is empty, and pickOrShow then treats the gesture as a wish to see the row.
Outcome answer(QDialog* picker, Query& list, PickedRow::Gesture gesture) {
    const PickTarget* registered = WindowRegistry::pickTarget(picker);
    if (!registered)
        return Outcome::NoCaller;
    if (!list.isActive() || list.isEmpty())
        return Outcome::NothingToPick;
    const PickTarget target = *registered; // the opener's code may open windows
    // The row holds no values: each column is read from the list when the target asks for it. It
    // refers to the list, so it is good only while the list stays open on the same row, that is,
    // during write.
    const PickedRow row{
        gesture, [&list](const QString& column) { return list.fieldByName(column).asString(); }};
    // A target that takes nothing from this gesture counts as no caller, which leaves the picker
    // open and lets the row be shown instead.
    if (!target.write(row))
        return Outcome::NoCaller;
    // Closing comes after the write, because done may close the list that the row reads from, as
    // TFrmRegistryFrame::done can through closeList.
    picker->done(1);
    return Outcome::Picked;
}

} // namespace pick

// Builds and wires both pages without calling any of the derived window's virtual steps, since
// that part of the object does not exist yet. The two parameters have been moved from by the time
// the body runs, so only settings_ and records_ may be used in it.
TFrmRegistryFrame::TFrmRegistryFrame(RegistryFrameSettings settings,
                                     std::unique_ptr<RegistryRecords> records, QWidget* parent)
    : FormBase(parent), settings_(std::move(settings)), records_(std::move(records)) {
    setObjectName(settings_.objectName);
    setWindowTitle(settings_.caption);
    // No close box: the window is left through its "Sair" buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (settings_.escCloses)
        closeOnEscape();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    t1 = new QWidget;
    t1->setObjectName(QStringLiteral("t1"));
    t2 = new QWidget;
    t2->setObjectName(QStringLiteral("t2"));
    PageControl1->addTab(t1, QStringLiteral("Consulta"));
    PageControl1->addTab(t2, settings_.recordPage);

    // Page 0: search options, search text, grid.
    gbopcao = new QGroupBox(QStringLiteral("Opção"), t1);
    gbopcao->setObjectName(QStringLiteral("gbopcao"));
    auto* options = new QHBoxLayout(gbopcao);
    // One radio button is made for each search option of the table. Its object name is the key by
    // which radio() and selectedOption() find it again, so it must equal the option's radio name.
    for (const SearchOption& o : records_->table().options) {
        auto* r = new QRadioButton(o.caption, gbopcao);
        r->setObjectName(o.radio);
        // If no option matches defaultOption, none starts checked, and selectedOption() gives null
        // until the clerk clicks one.
        if (o.radio == records_->table().defaultOption) {
            r->setChecked(true);
            QFont bold = r->font();
            bold.setBold(true);
            r->setFont(bold);
        }
        options->addWidget(r);
        radios_.push_back(r);
        // A general option lists its rows on the click, while the others only clear the way for a
        // text to search. Using clicked rather than toggled keeps the setChecked above from
        // setting off a listing during construction.
        if (o.match == SearchMatch::General)
            connect(r, &QRadioButton::clicked, this, &TFrmRegistryFrame::rbgeralClick);
        else
            connect(r, &QRadioButton::clicked, this, &TFrmRegistryFrame::rbcodigoClick);
    }
    auto* searchLabel = new QLabel(QStringLiteral("Pesquisar"), t1);
    edpesquisa = new QLineEdit(t1);
    edpesquisa->setObjectName(QStringLiteral("edpesquisa"));
    edpesquisa->setValidator(new UpperCaseValidator(edpesquisa));
    BitBtn1 = button(t1, "BitBtn1", QStringLiteral("Sair"), QStringLiteral("Cancelar"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { reject(); });
    DBGrid1 = new QTableView(t1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* binder = new GridBinder(DBGrid1, &list());
    // The binder asks editing() each time instead of being told of mode changes, so the mode
    // switches need not know about the grid.
    binder->setFrozen([this] { return editing(); });
    model_ = binder->model();
    // The columns must be in place before the header is set up below, because a resize mode can be
    // given only to a section that exists.
    model_->setColumns(settings_.gridColumns, settings_.gridTitles);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    // A single column fills the grid. With more, the column at index 1 takes the spare width: of
    // three columns, the first and third keep their own widths and the middle one stretches.
    DBGrid1->horizontalHeader()->setStretchLastSection(settings_.gridColumns.size() <= 1);
    if (settings_.gridColumns.size() > 1) // the name takes the room left
        DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Only the double click is connected here; Enter on the grid arrives through formKeyPress.
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmRegistryFrame::DBGrid1DblClick);

    auto* searchRow = new QHBoxLayout;
    auto* searchColumn = new QVBoxLayout;
    searchColumn->addWidget(searchLabel);
    searchColumn->addWidget(edpesquisa);
    searchRow->addWidget(gbopcao, 1);
    searchRow->addLayout(searchColumn, 1);
    searchRow->addWidget(BitBtn1, 0, Qt::AlignBottom);
    auto* page0 = new QVBoxLayout(t1);
    page0->addLayout(searchRow);
    page0->addWidget(DBGrid1, 1);

    // Page 1: record controls and the button bar.
    auto* recordScroll = new RecordScroll(t2);
    P_dados = new QWidget;
    P_dados->setObjectName(QStringLiteral("P_dados"));
    recordLayout_ = new QGridLayout(P_dados);
    // The layout is installed on P_dados before this call, as QScrollArea expects, and the scroll
    // area owns P_dados from here on.
    recordScroll->setWidget(P_dados);
    // The field Enter or Tab goes to is scrolled into sight.
    connect(qApp, &QApplication::focusChanged, this, [this, recordScroll](QWidget*, QWidget* now) {
        // The signal reports focus changes in the whole application, and `now` is null when focus
        // leaves it, so anything outside the record fields is filtered out.
        if (now && P_dados->isAncestorOf(now))
            recordScroll->ensureWidgetVisible(now);
    });
    Panel3 = new QWidget(t2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    btprimeiro =
        button(Panel3, "btprimeiro", QStringLiteral("|<"), QStringLiteral("Primeiro Registro"));
    btanterior =
        button(Panel3, "btanterior", QStringLiteral("<"), QStringLiteral("Registro Anterior"));
    btproximo =
        button(Panel3, "btproximo", QStringLiteral(">"), QStringLiteral("Próximo Registro"));
    btultimo = button(Panel3, "btultimo", QStringLiteral(">|"), QStringLiteral("Último Registro"));
    btnovo =
        button(Panel3, "btnovo", QStringLiteral("Novo"), QStringLiteral("Adicionar Novo Registro"));
    btgravar = button(Panel3, "btgravar", QStringLiteral("Gravar"), QString());
    btalterar =
        button(Panel3, "btalterar", QStringLiteral("Alterar"), QStringLiteral("Alterar Registro"));
    btexcluir =
        button(Panel3, "btexcluir", QStringLiteral("Excluir"), QStringLiteral("Apagar Registro"));
    btrelatorio = button(Panel3, "btrelatorio", QStringLiteral("Relatório"), QString());
    btcancelar = button(Panel3, "btcancelar", QStringLiteral("Sair"), QStringLiteral("Cancelar"));
    // The boundary buttons are hidden rather than left out, so the mode switches can go through
    // the same set of buttons in every window.
    btprimeiro->setVisible(settings_.boundaryButtons);
    btultimo->setVisible(settings_.boundaryButtons);
    connect(btprimeiro, &QPushButton::clicked, this, &TFrmRegistryFrame::btprimeiroClick);
    connect(btanterior, &QPushButton::clicked, this, &TFrmRegistryFrame::btanteriorClick);
    connect(btproximo, &QPushButton::clicked, this, &TFrmRegistryFrame::btproximoClick);
    connect(btultimo, &QPushButton::clicked, this, &TFrmRegistryFrame::btultimoClick);
    connect(btnovo, &QPushButton::clicked, this, &TFrmRegistryFrame::btnovoClick);
    connect(btgravar, &QPushButton::clicked, this, &TFrmRegistryFrame::btgravarClick);
    connect(btalterar, &QPushButton::clicked, this, &TFrmRegistryFrame::btalterarClick);
    connect(btexcluir, &QPushButton::clicked, this, &TFrmRegistryFrame::btexcluirClick);
    connect(btrelatorio, &QPushButton::clicked, this, &TFrmRegistryFrame::btrelatorioClick);
    connect(btcancelar, &QPushButton::clicked, this, &TFrmRegistryFrame::btcancelarClick);
    auto* bar = new QHBoxLayout(Panel3);
    for (QPushButton* b : {btprimeiro, btanterior, btproximo, btultimo, btnovo, btgravar, btalterar,
                           btexcluir, btrelatorio, btcancelar})
        bar->addWidget(b);
    auto* page1 = new QVBoxLayout(t2);
    page1->addWidget(recordScroll, 1);
    page1->addWidget(Panel3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    // Leaving the search text is what runs the search; there is no search button.
    onExit(edpesquisa, [this] { edpesquisaExit(); });
    // Enter after a search goes to the rows it listed, not to "Sair".
    setTabOrder(edpesquisa, DBGrid1);
    resize(860, 560);
}

TFrmRegistryFrame::~TFrmRegistryFrame() {
    // The grid goes first, while the list and the buttons its binder asks
    // about still exist: Qt would otherwise destroy it with the other
    // children, after them, and its last events would reach freed state.
    delete DBGrid1;
}

// The null test covers questions from the grid's binder before btgravar is made, as the grid is
// built first.
bool TFrmRegistryFrame::editing() const {
    return btgravar && btgravar->isEnabled();
}

Query& TFrmRegistryFrame::list() const {
    return records_->list();
}

// Returns null for a name that no option carries, so a caller must test the result or be sure of
// the name.
QRadioButton* TFrmRegistryFrame::radio(const QString& name) const {
    for (QRadioButton* r : radios_)
        if (r->objectName() == name)
            return r;
    return nullptr;
}

const SearchOption* TFrmRegistryFrame::selectedOption() const {
    for (QRadioButton* r : radios_)
        if (r->isChecked())
            return records_->table().option(r->objectName());
    return nullptr;
}

// Inserts before the last item so that btcancelar stays at the right end. The bar starts with ten
// buttons: the first addition goes to index 9 and pushes btcancelar to 10, the second goes to 10,
// right after the first. The button then follows the browse buttons through actionButtons_.
void TFrmRegistryFrame::addActionButton(QPushButton* b) {
    b->setParent(Panel3);
    static_cast<QHBoxLayout*>(Panel3->layout())->insertWidget(Panel3->layout()->count() - 1, b);
    actionButtons_.push_back(b);
}

// Does nothing when the current row is still empty, so repeated calls leave no blank rows.
void TFrmRegistryFrame::newRecordRow() {
    if (recordColumn_ > 0) {
        ++recordRow_;
        recordColumn_ = 0;
    }
}

// Places caption and control as one cell and moves on, four cells to a row: the fifth control
// after a fresh start lands in row 1, column 0. Giving `w` to P_dados also makes it subject to the
// enabling, clearing and cursor handling done on that widget.
void TFrmRegistryFrame::addRecordControl(QWidget* w, const QString& label) {
    w->setParent(P_dados);
    auto* cell = new QVBoxLayout;
    cell->setSpacing(1);
    auto* caption = new QLabel(label, P_dados);
    caption->setBuddy(w);
    cell->addWidget(caption);
    cell->addWidget(w);
    recordLayout_->addLayout(cell, recordRow_, recordColumn_);
    if (++recordColumn_ == 4)
        newRecordRow();
}

QLineEdit* TFrmRegistryFrame::addEdit(const char* name, const QString& label, int maxLength,
                                      bool lowerCase) {
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    // A maxLength of 0 keeps the line edit's own default limit rather than forbidding text.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (lowerCase)
        e->setValidator(new LowerCaseValidator(e));
    else
        e->setValidator(new UpperCaseValidator(e));
    addRecordControl(e, label);
    return e;
}

// No case validator is set here; the mask alone decides what may be typed. Its separators are part
// of text(), which is why such fields are read through filledText.
QLineEdit* TFrmRegistryFrame::addMasked(const char* name, const QString& label,
                                        const QString& mask) {
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    e->setInputMask(mask);
    addRecordControl(e, label);
    return e;
}

QComboBox* TFrmRegistryFrame::addCombo(const char* name, const QString& label,
                                       const QStringList& items, bool editable) {
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    // Text typed by the clerk is turned to upper case but does not join the item list.
    if (editable) {
        c->setInsertPolicy(QComboBox::NoInsert);
        c->lineEdit()->setValidator(new UpperCaseValidator(c));
    }
    c->addItems(items);
    // Filling an empty combo selects its first item, which would look like a choice the clerk
    // never made.
    c->setCurrentIndex(-1);
    addRecordControl(c, label);
    return c;
}

// Takes two full-width rows, one for the caption and one for the memo. If row 0 holds two
// controls, the caption goes to row 1, the memo to row 2, and the next control starts at row 3,
// column 0.
QPlainTextEdit* TFrmRegistryFrame::addMemo(const char* name, const QString& label) {
    auto* m = new QPlainTextEdit;
    m->setObjectName(QLatin1String(name));
    // Without this, Tab would be typed into the memo instead of leaving it.
    m->setTabChangesFocus(true);
    m->setMaximumHeight(70);
    newRecordRow();
    auto* caption = new QLabel(label, P_dados);
    m->setParent(P_dados);
    recordLayout_->addWidget(caption, recordRow_++, 0, 1, 4);
    recordLayout_->addWidget(m, recordRow_++, 0, 1, 4);
    // Leaving the memo goes to "Gravar".
    onExit(m, [this] { btgravar->setFocus(); });
    return m;
}

// One letter or digit is enough for the whole text to be returned, separators included: "(  )
// -" gives an empty string, while "(11)    -" comes back as it stands.
QString TFrmRegistryFrame::filledText(const QLineEdit* edit) {
    for (const QChar c : edit->text())
        if (c.isLetterOrNumber())
            return edit->text();
    return QString();
}

// "1133334444" becomes "11 33334444", so the blank falls on the optional digit and the other eight
// keep their places. Any other length, empty included, passes unchanged.
QString TFrmRegistryFrame::phoneForMask(const QString& digits) {
    return digits.size() == 10 ? digits.left(2) + QLatin1Char(' ') + digits.mid(2) : digits;
}

void TFrmRegistryFrame::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        // Set before the resizing and FormShow, so a further show event cannot run them again. A
        // window hidden and shown once more therefore keeps its page, list and mode.
        shown_ = true;
        // As big as the record asks, within the screen and its title bar: a
        // record taller than that scrolls.
        FitWithinScreen(this, sizeHint().expandedTo(size()));
        FormShow();
    }
}

// Starts the window on an empty search page in browse mode. SetBrowseButtons is needed even the
// first time: a new button is enabled, and editing() would read btgravar in that state as edit
// mode.
void TFrmRegistryFrame::FormShow() {
    PageControl1->setCurrentIndex(0);
    list().close();
    SetBrowseButtons();
    edpesquisa->setFocus();
}

// Enters edit mode. Navigation is blocked because moving the list would load another row over what
// is being typed; btcancelar stays enabled and now abandons the edit.
void TFrmRegistryFrame::SetEditButtons() {
    for (QPushButton* b :
         {btprimeiro, btanterior, btproximo, btultimo, btnovo, btalterar, btexcluir, btrelatorio})
        b->setEnabled(false);
    for (QPushButton* b : actionButtons_)
        b->setEnabled(false);
    btgravar->setEnabled(true);
    btcancelar->setText(QStringLiteral("Cancelar"));
    P_dados->setEnabled(true);
}

bool TFrmRegistryFrame::showRecordFields() {
    // The cursors are moved even after a failed load, since some fields may have been set before
    // the error.
    const bool loaded = dialogs::attempt([&] { LoadRecordFields(); });
    // A text longer than its field shows its start, as the clerk reads it,
    // not the end where setting it left the cursor.
    for (QLineEdit* e : P_dados->findChildren<QLineEdit*>())
        e->setCursorPosition(0);
    return loaded;
}

void TFrmRegistryFrame::SetBrowseButtons() {
    // This line is what ends edit mode for editing(); the rest only brings the other controls into
    // step.
    btgravar->setEnabled(false);
    for (QPushButton* b :
         {btprimeiro, btanterior, btproximo, btultimo, btnovo, btalterar, btexcluir, btrelatorio})
        b->setEnabled(true);
    for (QPushButton* b : actionButtons_)
        b->setEnabled(true);
    P_dados->setEnabled(false);
    btcancelar->setText(QStringLiteral("Sair"));
}

void TFrmRegistryFrame::ClearRecordFields() {
    // The line edit inside an editable combo is found here too; it is skipped because the combo
    // loop below resets index and text together.
    for (QLineEdit* e : P_dados->findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget()))
            e->clear();
    for (QComboBox* c : P_dados->findChildren<QComboBox*>()) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->clearEditText();
    }
    for (QPlainTextEdit* m : P_dados->findChildren<QPlainTextEdit*>())
        m->clear();
    for (QAbstractButton* b : P_dados->findChildren<QAbstractButton*>())
        if (b->isCheckable())
            b->setChecked(false);
    // With the code blank, btalterarClick and btexcluirClick refuse to act, so an emptied page
    // cannot change or delete the row it showed before.
    setShownCode(QString());
}

// Rows found under the previous option are dropped, and the emptied text keeps edpesquisaExit from
// searching until something new is typed.
void TFrmRegistryFrame::rbcodigoClick() {
    list().close();
    edpesquisa->clear();
    edpesquisa->setFocus();
}

void TFrmRegistryFrame::rbgeralClick() {
    dialogs::attempt([&] { records_->listGeneral(); });
    // The text is emptied so that leaving the field later does not replace the general listing
    // with a search.
    edpesquisa->clear();
    DBGrid1->setFocus();
}

// Runs on each exit from the field. Empty text leaves the list as it is, and so does having no
// option checked; the message appears when search answers false, while errors it throws are shown
// by attempt.
void TFrmRegistryFrame::edpesquisaExit() {
    const QString text = edpesquisa->text();
    const SearchOption* option = selectedOption();
    if (text.isEmpty() || !option)
        return;
    dialogs::attempt([&] {
        if (!records_->search(*option, text))
            dialogs::inform(QStringLiteral("Código inválido"));
    });
}

void TFrmRegistryFrame::showCurrentRow() {
    if (!list().isActive() || list().isEmpty())
        return;
    // The page is turned only after a successful load, so a failure leaves the clerk at the grid.
    if (showRecordFields())
        PageControl1->setCurrentIndex(1);
}

void TFrmRegistryFrame::pickOrShow(bool picks, PickedRow::Gesture gesture) {
    if (picks) {
        // The starting value matters: if answer throws, the outcome is still NoCaller and the row
        // is shown. NothingToPick returns early, leaving the picker open at its grid.
        pick::Outcome outcome = pick::Outcome::NoCaller;
        dialogs::attempt([&] { outcome = pick::answer(this, list(), gesture); });
        if (outcome != pick::Outcome::NoCaller)
            return;
    }
    showCurrentRow();
}

void TFrmRegistryFrame::DBGrid1KeyEnter() {
    pickOrShow(settings_.picksOnEnter, PickedRow::Gesture::Enter);
}

void TFrmRegistryFrame::DBGrid1DblClick() {
    pickOrShow(settings_.picksOnDoubleClick, PickedRow::Gesture::DoubleClick);
}

// Enter, from the main keys or the keypad, is taken only while the grid itself has the focus.
// Returning true keeps the key from the base form's own handling.
bool TFrmRegistryFrame::formKeyPress(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && QApplication::focusWidget() == DBGrid1) {
        DBGrid1KeyEnter();
        return true;
    }
    return FormBase::formKeyPress(event);
}

// As in the three methods after it, the fields are reloaded only if the move raised no error;
// otherwise the page keeps the row it had.
void TFrmRegistryFrame::btprimeiroClick() {
    if (dialogs::attempt([&] { list().first(); }))
        showRecordFields();
}

void TFrmRegistryFrame::btanteriorClick() {
    if (dialogs::attempt([&] { list().prior(); }))
        showRecordFields();
}

void TFrmRegistryFrame::btproximoClick() {
    if (dialogs::attempt([&] { list().next(); }))
        showRecordFields();
}

void TFrmRegistryFrame::btultimoClick() {
    if (dialogs::attempt([&] { list().last(); }))
        showRecordFields();
}

void TFrmRegistryFrame::btnovoClick() {
    // Set before prepareNewRecord so that a window's override of that step already sees
    // inserting() as true.
    inserting_ = true;
    prepareNewRecord();
    SetEditButtons();
    PageControl1->setCurrentIndex(1);
    // Focus comes last because a disabled widget refuses it, and P_dados is enabled only by
    // SetEditButtons.
    firstRecordControl()->setFocus();
}

void TFrmRegistryFrame::btalterarClick() {
    // A change needs the row it changes: with none shown there is nothing
    // to write back.
    if (shownCode().isEmpty()) {
        dialogs::message(settings_.changeMessage, QCoreApplication::applicationName());
        return;
    }
    // Tells saveRecord, through inserting(), that an existing row is being changed. Unlike
    // btnovoClick, nothing is cleared: the fields already hold that row.
    inserting_ = false;
    SetEditButtons();
    PageControl1->setCurrentIndex(1);
    firstRecordControl()->setFocus();
}

void TFrmRegistryFrame::btgravarClick() {
    // Stays false when saveRecord throws, so an error and a refusal are treated alike: edit mode
    // goes on and the typed values remain.
    bool saved = false;
    dialogs::attempt([&] { saved = saveRecord(); });
    if (!saved)
        return;
    // The fields are read back from the list, so the page shows the list's current row rather than
    // what was typed; saveRecord has to leave the list on the right row.
    showRecordFields();
    SetBrowseButtons();
}

void TFrmRegistryFrame::btexcluirClick() {
    const QString code = shownCode();
    if (code.isEmpty()) {
        dialogs::inform(settings_.selectMessage);
        PageControl1->setCurrentIndex(0);
        edpesquisa->setFocus();
        return;
    }
    // The movement check and the deletion share one attempt, so an error in the check also
    // prevents the deletion.
    dialogs::attempt([&] {
        if (records_->hasMovement(code.toInt())) {
            dialogs::warn(settings_.guardMessage);
            return;
        }
        DeleteCurrentRecord();
    });
}

void TFrmRegistryFrame::DeleteCurrentRecord() {
    if (dialogs::message(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Quorvin"),
                         DialogIcon::Question, DialogButtons::YesNoCancel,
                         DialogResult::Yes) != DialogResult::Yes)
        return;
    // Code and history text are taken from the page, so they must be read before it is cleared. An
    // error from remove passes to the caller and skips the clearing, which leaves the row on view.
    records_->remove(shownCode().toInt(), deletionHistory());
    ClearRecordFields();
}

// One button with two roles chosen by the mode: while browsing it closes the window, while editing
// it returns to browse mode and lets afterCancel deal with the abandoned values.
void TFrmRegistryFrame::btcancelarClick() {
    if (!editing()) {
        reject();
        return;
    }
    SetBrowseButtons();
    afterCancel();
}

void TFrmRegistryFrame::prepareNewRecord() {
    ClearRecordFields();
}

void TFrmRegistryFrame::afterCancel() {
    ClearRecordFields();
}

void TFrmRegistryFrame::btrelatorioClick() {
    if (WindowRegistry::open(settings_.listingWindow, this) ==
        WindowRegistry::OpenResult::NotAvailable)
        dialogs::inform(QStringLiteral("Janela ainda não disponível"));
}

void TFrmRegistryFrame::closeList() {}

// Both reject() and a completed pick end here, so closeList runs whichever way the window is left
// through done, and before the base class finishes the dialog.
void TFrmRegistryFrame::done(int result) {
    closeList();
    FormBase::done(result);
}

} // namespace qv
