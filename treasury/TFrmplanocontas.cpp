/*
 * Maintains the chart of accounts: a grid lists the accounts of the shared dm->PlanoContas query,
 * and a panel shows the chosen one with its monthly entries, outflows and balances. The form is
 * either browsing or editing, as editing_ records, while checks_ tracks whether an edit is an
 * insertion or a change. btnovoClick and btalterarClick start an edit; leaving the code and the
 * description fields runs the checks, which may keep the clerk there, cancel the insertion or
 * save. btgravarClick writes through ChartOfAccounts, reopens the list, finds the saved code and
 * returns to browsing.
 */
#include "treasury/TFrmplanocontas.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "treasury/ChartOfAccounts.h"
#include "treasury/CurrentAccounts.h"
#include "treasury/MonthCalendar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmplanocontas);

namespace {
// Groups of 1, 1, 1, 2 and 3 digits, each optional; the points are not
// part of the text kept.
const QString kCodeMask = QStringLiteral("0.0.0.00.000;_");

void plain(const QString& text) {
    dialogs::message(text, QCoreApplication::applicationName());
}
} // namespace

TFrmplanocontas::TFrmplanocontas(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("Frmplanocontas"));
    setWindowTitle(QStringLiteral("Plano de Contas"));
    // The window manager's Close stays: the clerk can always leave.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    DBGrid1 = named<QTableView>(this, "DBGrid1");
    // The grid is bound to the data module's own query, the same one LoadPlanAccount and
    // moveInList use, so the grid, the bar and the panel work on one current row.
    auto* binder = new GridBinder(DBGrid1, &dm->PlanoContas);
    binder->model()->setColumns({QStringLiteral("codigo"), QStringLiteral("descricao")},
                                {QStringLiteral("Classificação"), QStringLiteral("Descrição")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setMinimumHeight(160);
    connect(DBGrid1, &QTableView::clicked, this, [this] { LoadPlanAccount(); });

    // Creates P_Dados and its fields, so it has to run before the layout, the tab order and
    // browse() use them.
    buildPanel();
    auto* barPanel = named<QWidget>(this, "Panel3");
    bar_ = RecordBarLayout::make(barPanel);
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
    auto* bar = new QHBoxLayout(barPanel);
    bar->setContentsMargins(0, 0, 0, 0);
    bar_.addTo(bar);
    bar->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(P_Dados);
    layout->addWidget(barPanel);
    setTabOrder(dbclassificacao, eddescricao);
    setTabOrder(eddescricao, btprimeiro);

    bar_.onMove(this, [this](void (Query::*step)()) { moveInList(step); });
    connect(btnovo, &QPushButton::clicked, this, &TFrmplanocontas::btnovoClick);
    connect(btgravar, &QPushButton::clicked, this, &TFrmplanocontas::btgravarClick);
    connect(btalterar, &QPushButton::clicked, this, &TFrmplanocontas::btalterarClick);
    connect(btexcluir, &QPushButton::clicked, this, &TFrmplanocontas::btexcluirClick);
    connect(btrelatorio, &QPushButton::clicked, this, &TFrmplanocontas::btrelatorioClick);
    connect(btcancelar, &QPushButton::clicked, this, &TFrmplanocontas::btcancelarClick);
    onExit(dbclassificacao, [this] { dbclassificacaoExit(); });
    onEnter(eddescricao, [this] { eddescricaoEnter(); });
    onExit(eddescricao, [this] { eddescricaoExit(); });
    // Sets the starting mode; it touches bar_, P_Dados and btalterar, so it comes after all three
    // exist.
    browse();
    // The exit checks are on when the window opens.
    checks_.clearPanel();
}

TFrmplanocontas::~TFrmplanocontas() = default;

void TFrmplanocontas::buildPanel() {
    P_Dados = named<QGroupBox>(this, "P_Dados");
    dbclassificacao = named<QLineEdit>(P_Dados, "dbclassificacao");
    dbclassificacao->setInputMask(kCodeMask);
    dbclassificacao->setFixedWidth(110);
    eddescricao = named<QLineEdit>(P_Dados, "eddescricao");
    eddescricao->setMaxLength(ChartOfAccounts::DescriptionWidth);
    eddescricao->setValidator(new UpperCaseValidator(eddescricao));
    eddescricao->setMinimumWidth(320);
    EdSaldoAnt = moneyEdit(P_Dados, "EdSaldoAnt");
    EdSaldoAnt->setReadOnly(true);
    EdSaldoAnt->setFocusPolicy(Qt::NoFocus);

    auto* g = new QGridLayout(P_Dados);
    g->addWidget(new QLabel(QStringLiteral("Classificação")), 0, 0);
    g->addWidget(dbclassificacao, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Descrição")), 0, 1, 1, 4);
    g->addWidget(eddescricao, 1, 1, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Anterior R$")), 0, 5, 1, 2);
    g->addWidget(EdSaldoAnt, 1, 5, 1, 2);
    for (int side = 0; side < 2; ++side) {
        const int col = side * 4;
        g->addWidget(new QLabel(QStringLiteral("Entrada R$")), 2, col + 1);
        g->addWidget(new QLabel(QStringLiteral("Saída R$")), 2, col + 2);
        g->addWidget(new QLabel(QStringLiteral("Saldo R$")), 2, col + 3);
    }
    const QStringList& parts = CurrentAccounts::monthParts();
    const auto display = [this](const QString& name) {
        auto* e = new TEditAlinh(P_Dados);
        e->setObjectName(name);
        e->setAlinhamento(TEditAlinh::taRightJustify);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    for (int m = 0; m < 12; ++m) {
        EdEnt[m] = display(QStringLiteral("EdEnt") + parts[m]);
        edSai[m] = display(QStringLiteral("edSai") + parts[m]);
        edSld[m] = display(QStringLiteral("edSld") + parts[m]);
        // Two half-years side by side: months 0 to 5 fill rows 3 to 8 from column 0, months 6 to
        // 11 the same rows from column 4. August, m = 7, lands in row 4 at column 4.
        const int row = 3 + m % 6, col = m < 6 ? 0 : 4;
        g->addWidget(new QLabel(MonthCalendar::names().at(m)), row, col);
        g->addWidget(EdEnt[m], row, col + 1);
        g->addWidget(edSai[m], row, col + 2);
        g->addWidget(edSld[m], row, col + 3);
    }
}

void TFrmplanocontas::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// closing_ goes up first, because closing can move the focus and fire the exit checks, which
// leaving() then skips. The query closed here belongs to the data module, not to this window.
void TFrmplanocontas::closeEvent(QCloseEvent* event) {
    // Whatever was being typed is dropped, as "Cancelar" drops it.
    closing_ = true;
    dm->PlanoContas.close();
    FormBase::closeEvent(event);
}

void TFrmplanocontas::FormShow() {
    dialogs::attempt([&] { ChartOfAccounts(*dm).open(); });
}

// The typed code passed through digitsOf, which is the form used for checking, saving, locating
// and removing.
QString TFrmplanocontas::code() const {
    return ChartOfAccounts::digitsOf(dbclassificacao->text());
}

// Copies the account at the list's current row into the panel, fetched again by its code since the
// list row supplies just that. When the list is closed or empty, or the code is no longer found,
// the panel stays as it was.
void TFrmplanocontas::LoadPlanAccount() {
    Query& list = dm->PlanoContas;
    if (!list.isActive() || list.isEmpty())
        return;
    dialogs::attempt([&] {
        const auto a =
            ChartOfAccounts(*dm).account(list.fieldByName(QStringLiteral("codigo")).asString());
        if (!a)
            return;
        dbclassificacao->setText(a->codigo);
        eddescricao->setText(a->descricao);
        EdSaldoAnt->setText(FormatMoney(a->saldoant));
        for (int m = 0; m < 12; ++m) {
            EdEnt[m]->setText(FormatMoney(a->cred[m]));
            edSai[m]->setText(FormatMoney(a->deb[m]));
            // The arrays count months from 0 and balanceAfter from 1, so m = 0 asks for the
            // balance after January.
            edSld[m]->setText(FormatMoney(a->balanceAfter(m + 1)));
        }
    });
}

void TFrmplanocontas::ClearPlanAccount() {
    dbclassificacao->clear();
    eddescricao->clear();
    EdSaldoAnt->clear();
    for (int m = 0; m < 12; ++m) {
        EdEnt[m]->clear();
        edSai[m]->clear();
        edSld[m]->clear();
    }
    checks_.clearPanel();
}

void TFrmplanocontas::moveInList(void (Query::*step)()) {
    Query& list = dm->PlanoContas;
    if (list.isActive())
        (list.*step)();
    LoadPlanAccount();
}

void TFrmplanocontas::browse() {
    editing_ = false;
    checks_.browse();
    bar_.setMode(false, P_Dados);
    btalterar->setEnabled(true);
}

void TFrmplanocontas::edit() {
    editing_ = true;
    bar_.setMode(true, P_Dados);
    // Pressed during an insertion, "Alterar" turns it into a change.
    btalterar->setEnabled(true);
}

// Lifts the read-only state that a former change left on the code field, then marks the insertion,
// empties the panel and puts the clerk on the code.
void TFrmplanocontas::btnovoClick() {
    dbclassificacao->setReadOnly(false);
    checks_.startInsert();
    ClearPlanAccount();
    dbclassificacao->setInputMask(kCodeMask);
    edit();
    dbclassificacao->setFocus();
}

void TFrmplanocontas::btalterarClick() {
    checks_.startChange();
    edit();
    // The code tells change() which account to update, so it is locked and only the description
    // can be edited.
    dbclassificacao->setReadOnly(true);
    eddescricao->setFocus();
}

// Callers make sure that an edit is under way: btcancelarClick would otherwise close the window
// instead of dropping the entry.
void TFrmplanocontas::cancelInsert(const QString& message) {
    plain(message);
    btcancelarClick();
}

// By the time an exit handler runs the focus has moved on, so a focus on btcancelar means the
// clerk is cancelling; checking the field then would trap them in it.
bool TFrmplanocontas::leaving() const {
    return closing_ || QApplication::focusWidget() == btcancelar;
}

// Does two jobs: while editing it drops the entry and stays open, and while browsing it closes the
// window.
void TFrmplanocontas::btcancelarClick() {
    if (!editing_) {
        closing_ = true;
        reject();
        return;
    }
    browse();
    ClearPlanAccount();
}

void TFrmplanocontas::dbclassificacaoExit() {
    if (!editing_ || leaving())
        return;
    ChartOfAccounts chart(*dm);
    ChartEntryChecks::Outcome out;
    // checks_ is lent this to look codes up; it refers to the local chart, so it must not be kept
    // past this handler.
    const auto exists = [&chart](const QString& c) { return chart.exists(c); };
    if (!dialogs::attempt([&] { out = checks_.leaveCode(code(), exists); }))
        return;
    // Stay holds the clerk on the code with the text as typed, CancelInsert drops the entry and
    // ToDescription moves on; other steps need nothing.
    switch (out.step) {
    case ChartEntryChecks::Step::Stay:
        plain(out.message);
        dbclassificacao->setFocus();
        break;
    case ChartEntryChecks::Step::CancelInsert:
        cancelInsert(out.message);
        break;
    case ChartEntryChecks::Step::ToDescription:
        eddescricao->setFocus();
        break;
    default:
        break;
    }
}

void TFrmplanocontas::eddescricaoEnter() {
    if (!editing_ || leaving())
        return;
    ChartOfAccounts chart(*dm);
    ChartEntryChecks::Outcome out;
    const auto exists = [&chart](const QString& c) { return chart.exists(c); };
    if (!dialogs::attempt([&] { out = checks_.enterDescription(code(), exists); }))
        return;
    if (out.step == ChartEntryChecks::Step::CancelInsert)
        cancelInsert(out.message);
}

// Leaving the description can itself save: on Save it calls btgravarClick, so no press of the
// button is needed.
void TFrmplanocontas::eddescricaoExit() {
    if (!editing_ || leaving())
        return;
    switch (checks_.leaveDescription(eddescricao->text()).step) {
    case ChartEntryChecks::Step::Save:
        btgravarClick();
        break;
    case ChartEntryChecks::Step::Stay:
        eddescricao->setFocus();
        break;
    default:
        break;
    }
}

void TFrmplanocontas::btgravarClick() {
    // A save or a failed write ends in browse(), so a second call for the same entry, such as the
    // button's click after the exit check has saved, stops here.
    if (!editing_)
        return;
    const QString typed = code();
    const QString description = eddescricao->text();
    ChartOfAccounts chart(*dm);
    if (checks_.inserting()) {
        // A code or a description that cannot be saved sends the clerk back
        // to the field, with what was typed.
        ChartOfAccounts::CodeVerdict verdict;
        const auto exists = [&chart](const QString& c) { return chart.exists(c); };
        if (!dialogs::attempt([&] { verdict = ChartOfAccounts::checkCode(typed, exists); }))
            return;
        // A duplicate drops the whole entry, whereas the other refusals keep the text and return
        // the focus for correction.
        if (verdict.check == ChartOfAccounts::CodeCheck::Duplicate) {
            cancelInsert(verdict.message);
            return;
        }
        if (verdict.check != ChartOfAccounts::CodeCheck::Accepted) {
            plain(verdict.message);
            dbclassificacao->setFocus();
            return;
        }
        if (description.trimmed().isEmpty()) {
            plain(QStringLiteral("Descrição Deve Ser Preenchida"));
            eddescricao->setFocus();
            return;
        }
        try {
            chart.insert(typed, description);
        } catch (const std::exception&) {
            // Whatever refused it, nothing was written.
            plain(QStringLiteral("Erro ao Inserir Registro"));
            // editing_ is still true here, so this returns to browsing and empties the panel
            // rather than closing; the list is then reopened.
            btcancelarClick();
            dialogs::attempt([&] { chart.open(); });
            return;
        }
    } else {
        try {
            chart.change(typed, description);
        } catch (const std::exception&) {
            plain(QStringLiteral("Erro ao Atualizar Registro"));
            btcancelarClick();
            dialogs::attempt([&] { chart.open(); });
            return;
        }
    }
    dbclassificacao->setInputMask(kCodeMask);
    dialogs::attempt([&] {
        // open() reloads the list and may leave another row current; locate moves to the saved
        // code, so LoadPlanAccount below shows that account.
        chart.open();
        dm->PlanoContas.locate(QStringLiteral("codigo"), typed);
    });
    // Clearing first means that the panel is left empty, not holding the typed text, when the load
    // finds no row.
    ClearPlanAccount();
    LoadPlanAccount();
    browse();
    btnovo->setFocus();
}

void TFrmplanocontas::btexcluirClick() {
    // The account to delete is the one in the panel, not the grid's current row; an empty panel
    // asks for a click on the list first.
    const QString typed = code();
    if (typed.isEmpty()) {
        dialogs::message(QStringLiteral("Clique numa conta para excluí-la"),
                         QStringLiteral("Atenção"), DialogIcon::None, DialogButtons::Ok);
        DBGrid1->setFocus();
        return;
    }
    if (dialogs::message(QStringLiteral("Deseja apagar o registro?"),
                         QStringLiteral("Administrador"), DialogIcon::Question,
                         DialogButtons::YesNo, DialogResult::Yes) != DialogResult::Yes)
        return;
    dialogs::attempt([&] {
        ChartOfAccounts chart(*dm);
        if (chart.remove(typed) == ChartOfAccounts::RemoveOutcome::InUse) {
            dialogs::warn(ChartOfAccounts::removalRefused());
            return;
        }
        chart.open();
        ClearPlanAccount();
    });
}

void TFrmplanocontas::btrelatorioClick() {
    if (WindowRegistry::open(QStringLiteral("TFrmRelplano"), this) ==
        WindowRegistry::OpenResult::NotAvailable)
        dialogs::inform(QStringLiteral("Janela ainda não disponível"));
}

} // namespace qv
