/*
 * Maintains the current accounts and shows the twelve months of one account's year. The data
 * module's account list decides which record is displayed, and edano decides the year; showYear
 * combines the two. Novo and Alterar set EditMode and switch on editing_, which the exit handlers
 * of the record fields test before acting. Saving runs from Gravar or from leaving the opening
 * balance, and ends the editing only on success. Starting the next year goes through a check, a
 * question, the carry and then the typed openings left to confirm.
 */
#include "treasury/TFrmContasCorrentes.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/WindowRegistry.h"
#include "routines/AmountBounds.h"
#include "treasury/CurrentAccounts.h"
#include "treasury/MonthCalendar.h"
#include "treasury/RecordBarLayout.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

// Registers the class with the window registry, through which windows are opened by class name, as
// btrelatorioClick does for its report.
QV_REGISTER_WINDOW(TFrmContasCorrentes);

namespace {

QLineEdit* edit(QWidget* parent, const char* name, bool upper = false) {
    return upper ? upperEdit(parent, name) : named<QLineEdit>(parent, name);
}

} // namespace

TFrmContasCorrentes::TFrmContasCorrentes(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmContasCorrentes"));
    setWindowTitle(QStringLiteral("Contas Correntes"));
    // No title-bar buttons: the window closes through "Sair" or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    closeOnEscape();

    Panel3 = named<QWidget>(this, "Panel3");
    edano = upperEdit(Panel3, "edano");
    edano->setMaxLength(4);
    edano->setFixedWidth(64);
    BitBtn1 = RecordBarLayout::button(Panel3, "BitBtn1", QStringLiteral("Iniciar Exercicio"));
    // The bar's buttons are copied into the window's own fields below; both sets point at the same
    // widgets, so setMode acts on the ones the handlers use.
    bar_ = RecordBarLayout::make(Panel3);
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
    auto* bar = new QHBoxLayout(Panel3);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(new QLabel(QStringLiteral("Ano")));
    bar->addWidget(edano);
    bar->addWidget(BitBtn1);
    bar->addSpacing(16);
    bar_.addTo(bar);
    bar->addStretch();

    // Creates P_Dados and the record fields, which the layout, the tab order and the exit handlers
    // further down all use.
    buildRecordPage();
    auto* year = named<QGroupBox>(this, "GroupBox1");
    year->setTitle(QStringLiteral("Saldos do Ano"));
    buildYearGrid(year);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(P_Dados);
    layout->addWidget(year);
    layout->addWidget(Panel3);

    // The tab order is not the visual one: Gravar comes before Alterar here, and the record fields
    // follow after the whole bar although they stand above it.
    QList<QWidget*> order = {edano,  BitBtn1,  btprimeiro, btanterior, btproximo,   btultimo,
                             btnovo, btgravar, btalterar,  btexcluir,  btrelatorio, btcancelar};
    for (QLineEdit* e : recordEdits())
        order << e;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    bar_.onMove(this, [this](void (Query::*step)()) { moveInList(step); });
    connect(btnovo, &QPushButton::clicked, this, &TFrmContasCorrentes::btnovoClick);
    connect(btgravar, &QPushButton::clicked, this, &TFrmContasCorrentes::btgravarClick);
    connect(btalterar, &QPushButton::clicked, this, &TFrmContasCorrentes::btalterarClick);
    connect(btexcluir, &QPushButton::clicked, this, &TFrmContasCorrentes::btexcluirClick);
    connect(btrelatorio, &QPushButton::clicked, this, &TFrmContasCorrentes::btrelatorioClick);
    connect(btcancelar, &QPushButton::clicked, this, &TFrmContasCorrentes::btcancelarClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmContasCorrentes::BitBtn1Click);
    onExit(edano, [this] { edanoExit(); });
    onExit(EdConta, [this] { EdContaExit(); });
    onExit(EdSaldoAnt, [this] { EdSaldoAntExit(); });
    // Comes last because it needs the bar and P_Dados; the window starts with the record closed to
    // typing.
    SetBrowseButtons();
}

TFrmContasCorrentes::~TFrmContasCorrentes() = default;

void TFrmContasCorrentes::buildRecordPage() {
    // The fields are children of this box, so enabling or disabling the box does the same to all
    // of them at once.
    P_Dados = named<QGroupBox>(this, "P_Dados");
    EdConta = edit(P_Dados, "EdConta", true);
    EdConta->setMaxLength(5);
    EdDescricao = edit(P_Dados, "EdDescricao", true);
    EdDescricao->setMaxLength(30);
    EdCarteira = edit(P_Dados, "EdCarteira");
    EdNossoNum = edit(P_Dados, "EdNossoNum");
    EdConvenio = edit(P_Dados, "EdConvenio");
    EdBanco = edit(P_Dados, "EdBanco");
    EdAgencia = edit(P_Dados, "EdAgencia");
    EdAgenciaD = edit(P_Dados, "EdAgenciaD", true);
    EdAgenciaD->setMaxLength(1);
    EdCC = edit(P_Dados, "EdCC");
    EdCCD = edit(P_Dados, "EdCCD", true);
    EdCCD->setMaxLength(1);
    edagcc = edit(P_Dados, "edagcc");
    edagcc->setMaxLength(16);
    edagccD = edit(P_Dados, "edagccD", true);
    edagccD->setMaxLength(1);
    edpath = edit(P_Dados, "edpath");
    edpath->setMaxLength(40);
    edcontacontabil = edit(P_Dados, "edcontacontabil");
    EdSaldoAnt = moneyEdit(P_Dados, "EdSaldoAnt");
    for (QLineEdit* e : {EdAgenciaD, EdCCD, edagccD})
        e->setMaximumWidth(30);

    auto* g = new QGridLayout(P_Dados);
    // Each logical row takes two grid rows, the label above its field: row 2 puts labels in grid
    // row 4 and fields in grid row 5. The span applies to both.
    const auto add = [g](int row, int col, const QString& label, QWidget* w, int span = 1) {
        g->addWidget(new QLabel(label), row * 2, col, 1, span);
        g->addWidget(w, row * 2 + 1, col, 1, span);
    };
    add(0, 0, QStringLiteral("Conta"), EdConta);
    add(0, 1, QStringLiteral("Descrição"), EdDescricao, 4);
    add(0, 5, QStringLiteral("Anterior R$"), EdSaldoAnt, 2);
    add(1, 0, QStringLiteral("Carteira"), EdCarteira);
    add(1, 1, QStringLiteral("N.Número"), EdNossoNum);
    add(1, 2, QStringLiteral("Convênio"), EdConvenio);
    add(1, 3, QStringLiteral("Banco"), EdBanco);
    add(1, 4, QStringLiteral("Agência"), EdAgencia);
    add(1, 5, QStringLiteral("-"), EdAgenciaD);
    add(2, 0, QStringLiteral("C.Corrente"), EdCC);
    add(2, 1, QStringLiteral("-"), EdCCD);
    add(2, 2, QStringLiteral("Ag. C.C."), edagcc);
    add(2, 3, QStringLiteral("-"), edagccD);
    add(2, 4, QStringLiteral("Ret. Banc."), edpath, 2);
    add(2, 6, QStringLiteral("Conta Contábil"), edcontacontabil);
}

void TFrmContasCorrentes::buildYearGrid(QGroupBox* box) {
    auto* g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("Entrada R$")), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Saída R$")), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Saldo R$")), 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Entrada R$")), 0, 5);
    g->addWidget(new QLabel(QStringLiteral("Saída R$")), 0, 6);
    g->addWidget(new QLabel(QStringLiteral("Saldo R$")), 0, 7);
    const QStringList& parts = CurrentAccounts::monthParts();
    // The monthly amounts are for reading only: they refuse typing, and without a focus policy
    // neither Tab nor a click stops on them.
    const auto display = [box](const QString& name) {
        auto* e = new TEditAlinh(box);
        e->setObjectName(name);
        e->setAlinhamento(TEditAlinh::taRightJustify);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    for (int m = 0; m < 12; ++m) {
        // The object names end in the month's part from CurrentAccounts, so the order of that list
        // must be January to December like the arrays.
        EdEnt[m] = display(QStringLiteral("EdEnt") + parts[m]);
        edSai[m] = display(QStringLiteral("edSai") + parts[m]);
        edSld[m] = display(QStringLiteral("edSld") + parts[m]);
        // January to June on the left, July to December on the right.
        const int row = 1 + m % 6, col = m < 6 ? 0 : 4;
        // August, m = 7, falls in row 2 with its name in column 4 and its amounts in columns 5 to
        // 7, under the second set of headings.
        g->addWidget(new QLabel(MonthCalendar::names().at(m)), row, col);
        g->addWidget(EdEnt[m], row, col + 1);
        g->addWidget(edSai[m], row, col + 2);
        g->addWidget(edSld[m], row, col + 3);
    }
}

// The one list of editable record fields, used for the tab order and for clearing. A new field
// belongs here and also in ShowAccountYearBalances and typedTexts, or it would keep the text of
// the account shown before.
QList<QLineEdit*> TFrmContasCorrentes::recordEdits() const {
    return {EdConta,   EdDescricao,     EdCarteira, EdNossoNum, EdConvenio, EdBanco,
            EdAgencia, EdAgenciaD,      EdCC,       EdCCD,      edagcc,     edagccD,
            edpath,    edcontacontabil, EdSaldoAnt};
}

void TFrmContasCorrentes::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    // Only the first showing loads the window; a later one keeps the year typed and the account
    // displayed.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmContasCorrentes::FormShow() {
    dialogs::attempt([&] {
        // The shop's year: a machine on UTC is in January hours before the shop.
        edano->setText(QString::number(Clock::today().year()));
        // The year is already in its box and the list is opened before the display, since showing
        // the account reads both.
        CurrentAccounts(*dm).open();
        ShowAccountYearBalances();
    });
}

// Copies the list's current account into the fields. The year comes last because showYear takes
// the account code from EdConta, which has to hold the new one by then.
void TFrmContasCorrentes::ShowAccountYearBalances() {
    const AccountTexts t = CurrentAccounts(*dm).current();
    EdConta->setText(t.conta);
    EdDescricao->setText(t.descricao);
    EdCarteira->setText(t.carteira);
    EdNossoNum->setText(t.N_Numero);
    EdConvenio->setText(t.convenio);
    EdBanco->setText(t.banco);
    EdAgencia->setText(t.agencia);
    EdAgenciaD->setText(t.agenciad);
    EdCC->setText(t.contacorrente);
    EdCCD->setText(t.contacorrented);
    edagcc->setText(t.AgenciaCC);
    edagccD->setText(t.agenciaccd);
    edpath->setText(t.pathretorno);
    edcontacontabil->setText(t.contacontabil);
    showYear();
}

void TFrmContasCorrentes::showYear() {
    // Remembered so that edanoExit can tell a year merely passed through from a different one.
    shownYear_ = edano->text();
    const YearBalances b = CurrentAccounts(*dm).yearBalances(EdConta->text(), shownYear_);
    EdSaldoAnt->setText(b.SaldoAnt);
    for (int m = 0; m < 12; ++m) {
        EdEnt[m]->setText(b.entradas[m]);
        edSai[m]->setText(b.saidas[m]);
        edSld[m]->setText(b.saldos[m]);
    }
}

// The reverse of ShowAccountYearBalances, with one addition: the opening balance, which on display
// comes from the year's balances and not from the account's own texts.
AccountTexts TFrmContasCorrentes::typedTexts() const {
    AccountTexts t;
    t.conta = EdConta->text();
    t.descricao = EdDescricao->text();
    t.carteira = EdCarteira->text();
    t.N_Numero = EdNossoNum->text();
    t.convenio = EdConvenio->text();
    t.banco = EdBanco->text();
    t.agencia = EdAgencia->text();
    t.agenciad = EdAgenciaD->text();
    t.contacorrente = EdCC->text();
    t.contacorrented = EdCCD->text();
    t.AgenciaCC = edagcc->text();
    t.agenciaccd = edagccD->text();
    t.pathretorno = edpath->text();
    t.contacontabil = edcontacontabil->text();
    t.SaldoAnt = EdSaldoAnt->text();
    return t;
}

// Runs the dataset step that the bar passes for each navigation button, then redraws. With the
// list closed no step is taken, but the display is still refreshed.
void TFrmContasCorrentes::moveInList(void (Query::*step)()) {
    Query& list = dm->ContasCorrente;
    if (list.isActive())
        (list.*step)();
    dialogs::attempt([&] { ShowAccountYearBalances(); });
}

void TFrmContasCorrentes::SetEditButtons() {
    // Set together with the bar's mode: the flag is what the exit handlers and Gravar test, the
    // bar is what the clerk sees, and the two must agree.
    editing_ = true;
    bar_.setMode(true, P_Dados);
}

void TFrmContasCorrentes::SetBrowseButtons() {
    // The record page's exits save or check nothing once it is left.
    editing_ = false;
    bar_.setMode(false, P_Dados);
}

// Empties the record fields and leaves the year and the monthly amounts as they are. An empty
// EdConta afterwards means that no account is selected, which Excluir, Iniciar Exercicio and the
// year's exit test for.
void TFrmContasCorrentes::ClearAccountFields() {
    for (QLineEdit* e : recordEdits())
        e->clear();
}

void TFrmContasCorrentes::btnovoClick() {
    // Comes before the focus is set, because a field inside a disabled panel cannot take it.
    SetEditButtons();
    // Mode 1 makes btgravarClick insert an account; any other value makes it change the existing
    // one.
    EditMode = 1;
    ClearAccountFields();
    EdConta->setFocus();
}

void TFrmContasCorrentes::btalterarClick() {
    SetEditButtons();
    EditMode = 2;
    EdDescricao->setFocus();
}

void TFrmContasCorrentes::btcancelarClick() {
    // Novo is enabled only while browsing, so its state tells which of the button's two meanings
    // applies: close the window, or drop the edit and stay.
    if (btnovo->isEnabled()) {
        reject();
        return;
    }
    ClearAccountFields();
    SetBrowseButtons();
}

void TFrmContasCorrentes::EdContaExit() {
    // A filled description skips the lookup, so an account opened with Alterar is not reported as
    // a duplicate of itself. A new one has its description still blank when the code is left.
    if (!editing_ || EdConta->text().isEmpty() || !EdDescricao->text().isEmpty())
        return;
    bool duplicate = false;
    // A failed lookup leaves the flag false and the typing goes on; insert reports a duplicate
    // again when the account is saved.
    dialogs::attempt([&] { duplicate = CurrentAccounts(*dm).exists(EdConta->text()); });
    if (!duplicate)
        return;
    dialogs::message(CurrentAccounts::duplicateMessage(), QStringLiteral("Atenção"));
    // Editing is on at this point, so this clears the fields and returns to browsing rather than
    // closing the window.
    btcancelarClick();
}

void TFrmContasCorrentes::EdSaldoAntExit() {
    if (!editing_)
        return;
    // A refused opening throws: the clerk is put back on the field, its text
    // selected, and the account is not saved.
    if (!EdSaldoAnt->text().trimmed().isEmpty())
        EdSaldoAnt->setText(
            FormatMoney(ReadTypedBalance(QStringLiteral("Anterior R$"), EdSaldoAnt->text())));
    // Leaving the opening balance saves the account.
    btgravarClick();
}

void TFrmContasCorrentes::btgravarClick() {
    // Saving is reached from the button and from EdSaldoAntExit, so a second call after a
    // completed save must do nothing.
    if (!editing_)
        return;
    const AccountTexts typed = typedTexts();
    // Refusals that need only the typed texts come before any write. The focus goes to the account
    // code when that is the field at fault, otherwise to the description.
    if (const FieldRefusal r = CurrentAccounts::refusal(typed)) {
        refuse(r.field == CurrentAccounts::accountField() ? EdConta : EdDescricao, r.message);
        return;
    }
    CurrentAccounts accounts(*dm);
    bool saved = false;
    dialogs::attempt([&] {
        if (EditMode == 1) {
            if (accounts.insert(typed, edano->text()) == CurrentAccounts::Outcome::Duplicate) {
                dialogs::message(CurrentAccounts::duplicateMessage(), QStringLiteral("Atenção"));
                EdConta->setFocus();
                // Leaves only the lambda: saved stays false, so the window remains in editing with
                // the typed texts ready to correct.
                return;
            }
        } else {
            accounts.change(typed, edano->text());
        }
        saved = true;
    });
    // An exception inside the attempt also leaves saved false, and the clerk can then try again
    // without retyping.
    if (saved)
        SetBrowseButtons();
}

void TFrmContasCorrentes::btexcluirClick() {
    if (EdConta->text().isEmpty()) {
        dialogs::inform(CurrentAccounts::selectMessage());
        btproximo->setFocus();
        return;
    }
    // No, Cancel and closing the question all stop here; only Yes deletes.
    if (dialogs::message(QStringLiteral("Deseja excluir o registro?"),
                         QStringLiteral("Administrador"), DialogIcon::Question,
                         DialogButtons::YesNoCancel) != DialogResult::Yes)
        return;
    // The removal receives all the texts on display, not just the account code. The fields are
    // cleared only when it succeeds, so after a failure the account is still shown.
    const AccountTexts shown = typedTexts();
    if (dialogs::attempt([&] { CurrentAccounts(*dm).remove(shown); }))
        ClearAccountFields();
}

void TFrmContasCorrentes::btrelatorioClick() {
    if (WindowRegistry::open(QStringLiteral("TFrmRelCCImp"), this) ==
        WindowRegistry::OpenResult::NotAvailable)
        dialogs::inform(QStringLiteral("Janela ainda não disponível"));
}

void TFrmContasCorrentes::edanoExit() {
    if (edano->text().isEmpty())
        return;
    if (EdConta->text().isEmpty()) {
        // Passing through the year shown (on the way to "Novo") asks for
        // nothing; another year needs an account to show.
        if (edano->text() != shownYear_)
            dialogs::inform(CurrentAccounts::selectMessage());
        return;
    }
    // Looking at a year writes nothing: a year without a row shows 0,00
    // everywhere, as its row would; a row made by looking would stop the
    // month's processing for the whole shop as a year never started.
    dialogs::attempt([&] { showYear(); });
}

void TFrmContasCorrentes::BitBtn1Click() {
    if (EdConta->text().isEmpty()) {
        dialogs::inform(CurrentAccounts::selectMessage());
        return;
    }
    // Taken once, so that the question and the carry concern the same account.
    const QString conta = EdConta->text();
    YearStart start;
    // The first of two steps: yearStart answers with either a refusal or the question to ask, and
    // the carry itself waits for the clerk's Yes. No is the default answer.
    if (!dialogs::attempt([&] { start = CurrentAccounts(*dm).yearStart(conta, edano->text()); }))
        return;
    if (!start.refusal.isEmpty()) {
        dialogs::warn(start.refusal, QStringLiteral("Iniciar Exercicio"));
        return;
    }
    if (dialogs::message(start.question, QStringLiteral("Iniciar Exercicio"), DialogIcon::Question,
                         DialogButtons::YesNo, DialogResult::No) != DialogResult::Yes)
        return;
    CurrentAccounts::Carry carry;
    // The typed openings are asked about only after the carry has succeeded, since its result is
    // what names them.
    if (dialogs::attempt([&] { carry = CurrentAccounts(*dm).startNextYear(conta, edano->text()); }))
        confirmTypedOpenings(*dm, carry.toConfirm, QStringLiteral("Iniciar Exercicio"));
    // Runs whether or not the carry went through, so the window shows the balances as they are
    // stored now.
    dialogs::attempt([&] { showYear(); });
}

void TFrmContasCorrentes::confirmTypedOpenings(Tdm& data, QList<OpeningToConfirm> pending,
                                               const QString& caption) {
    // Works as a queue, because replacing one opening can bring up further ones to confirm. If the
    // list holds one opening and Yes returns another, that one is appended and asked next; with No
    // nothing is added, and the loop ends once the queue is empty.
    while (!pending.isEmpty()) {
        const OpeningToConfirm opening = pending.takeFirst();
        if (dialogs::message(CurrentAccounts::typedOpeningQuestion(opening), caption,
                             DialogIcon::Question, DialogButtons::YesNo,
                             DialogResult::No) != DialogResult::Yes)
            continue;
        // A replacement that fails adds nothing to the queue, and the openings still waiting are
        // asked about all the same.
        dialogs::attempt([&] { pending += CurrentAccounts(data).replaceTypedOpening(opening); });
    }
}

} // namespace qv
