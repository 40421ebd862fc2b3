/*
 * Asks for a period, an account and a history text, and previews the matching account movements in
 * one of two layouts. The first show offers the financial processing and then loads the account
 * names into the combo. The date fields are checked as they are left, and bt1Click passes the raw
 * texts to AccountStatement::prepare, which either refuses them with a message or makes ready the
 * title, the opening and Query1 for the report. Query1 is a member of the form, so it outlives the
 * preview.
 */
#include "treasury/TFrmRelCCImp.h"
#include "books/AccountLedger.h"
#include "books/CashReport.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/PeriodChecks.h"
#include "platform/ui/WindowRegistry.h"
#include "treasury/AccountStatement.h"
#include "treasury/StatementReport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmRelCCImp);

// Query1 is bound to the connection of dm in the initialiser list, so the data module has to exist
// before this window is built.
TFrmRelCCImp::TFrmRelCCImp(QWidget* parent)
    : FormBase(parent), Query1(dm->ZConnection1, QStringLiteral("Query1")) {
    setObjectName(QStringLiteral("FrmRelCCImp"));
    setWindowTitle(QStringLiteral("Extrato de Conta"));
    medatainicial = named<MaskedDateEdit>(this, "medatainicial");
    medatafinal = named<MaskedDateEdit>(this, "medatafinal");
    cbconta = combo(this, "cbconta");
    cbconta->setMinimumWidth(260);
    edhistoricoI = upperEdit(this, "edhistoricoI");
    auto* options = named<QGroupBox>(this, "RadioGroup1");
    options->setTitle(QStringLiteral("Opção de Relatório"));
    rb1 = named<QRadioButton>(options, "rb1");
    rb1->setText(QStringLiteral("&Extrato"));
    rb1->setChecked(true);
    rb2 = named<QRadioButton>(options, "rb2");
    rb2->setText(QStringLiteral("&Relatório"));
    auto* optionRow = new QHBoxLayout(options);
    optionRow->addWidget(rb1);
    optionRow->addWidget(rb2);
    bt1 = named<QPushButton>(this, "bt1");
    bt1->setText(QStringLiteral("&Ok"));
    bt1->setAutoDefault(false);
    bt2 = named<QPushButton>(this, "bt2");
    bt2->setText(QStringLiteral("Sai&r"));
    bt2->setAutoDefault(false);

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Período")), 0, 0);
    auto* period = new QHBoxLayout;
    period->addWidget(medatainicial);
    period->addWidget(new QLabel(QStringLiteral("à")));
    period->addWidget(medatafinal);
    period->addStretch();
    g->addLayout(period, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Conta")), 1, 0);
    g->addWidget(cbconta, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Histórico")), 2, 0);
    g->addWidget(edhistoricoI, 2, 1);
    g->addWidget(options, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bt1);
    buttons->addWidget(bt2);
    g->addLayout(buttons, 4, 0, 1, 2);
    QWidget* order[] = {medatainicial, medatafinal, cbconta, edhistoricoI, rb1, rb2, bt1, bt2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(bt1, &QPushButton::clicked, this, &TFrmRelCCImp::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &TFrmRelCCImp::bt2Click);
    onExit(medatainicial, [this] { medatainicialExit(); });
    onExit(medatafinal, [this] { medatafinalExit(); });
}

TFrmRelCCImp::~TFrmRelCCImp() = default;

void TFrmRelCCImp::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        // Set before FormShow, which opens other windows: a show event arriving meanwhile then
        // finds the flag up and the processing is not offered twice.
        shown_ = true;
        FormShow();
    }
}

void TFrmRelCCImp::FormShow() {
    dialogs::inform(QStringLiteral("Para realizar este procedimento, realize\n"
                                   "o processamento financeiro"));
    // Whatever is done there, the statement opens next.
    if (WindowRegistry::open(QStringLiteral("TFrmProcFinanceiro"), this) ==
        WindowRegistry::OpenResult::NotAvailable)
        dialogs::inform(QStringLiteral("Janela ainda não disponível"));
    dialogs::attempt([&] {
        QStringList names = AccountLedger(dm->ZConnection1).names();
        names.sort();
        // FormShow is a public slot and may run again; emptying the combo keeps the names from
        // being listed twice.
        cbconta->clear();
        cbconta->addItems(names);
        setCombo(cbconta, QString());
    });
}

void TFrmRelCCImp::medatainicialExit() {
    period::checkStart(medatainicial, QStringLiteral("Atenção"));
}

// The end is checked against the start, so both fields go in; the option asks for both to be
// emptied when the end is the earlier date.
void TFrmRelCCImp::medatafinalExit() {
    period::checkEnd(medatainicial, medatafinal, QStringLiteral("Atenção"),
                     {.clearBothWhenEarlier = true});
}

void TFrmRelCCImp::bt1Click() {
    // The texts go in by position as start, end, account and history, unparsed; swapping two would
    // still compile, since all four are strings.
    StatementRequest request{medatainicial->text(), medatafinal->text(), cbconta->currentText(),
                             edhistoricoI->text()};
    dialogs::attempt([&] {
        // prepare has to come before either report, because it is given Query1 and both reports
        // print from it.
        const AccountStatement::Prepared p = AccountStatement(*dm).prepare(request, Query1);
        // Each refusal returns from the lambda before a report is built and puts the focus on the
        // field to correct: the start date for the three period outcomes, the account combo for an
        // unknown account.
        switch (p.outcome) {
        case AccountStatement::Outcome::Ready:
            break;
        case AccountStatement::Outcome::InvalidPeriod:
            dialogs::inform(p.message);
            medatainicial->setFocus();
            return;
        case AccountStatement::Outcome::InvalidDate:
            dialogs::error(p.message);
            medatainicial->setFocus();
            return;
        case AccountStatement::Outcome::EndBeforeStart:
            dialogs::warn(p.message);
            medatainicial->setFocus();
            return;
        case AccountStatement::Outcome::UnknownAccount:
            dialogs::inform(p.message);
            cbconta->setFocus();
            return;
        }
        if (rb1->isChecked()) {
            // The balances of a listing narrowed by history would skip the
            // movements left out: the statement shows none then.
            CashReport report(p.title, p.opening, p.shop, Query1,
                              {.account = true, .balance = p.oneAccount() && !p.filtered});
            reports::preview(ReportDocument(report), this);
        } else {
            // This layout is told whether one account was chosen but not whether the history
            // narrowed the rows, unlike the balance flag above.
            StatementReport report(p.title, p.opening, p.oneAccount(), p.shop, Query1);
            reports::preview(ReportDocument(report), this);
        }
    });
}

void TFrmRelCCImp::bt2Click() {
    reject();
}

} // namespace qv
