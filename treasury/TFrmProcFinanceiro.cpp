/*
 * Collects a month, a year and the choice to update the chart of accounts, and runs
 * MonthlyProcessing with them. Leaving the month field and entering the year field pass through
 * MonthFieldLayout, while the values are judged by the run itself, which answers with an outcome
 * and a message. bt1Click acts on that outcome: a refusal returns the focus to the month, and a
 * finished run fills the bar, has the typed openings confirmed and offers another month.
 */
#include "treasury/TFrmProcFinanceiro.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowRegistry.h"
#include "treasury/MonthFieldLayout.h"
#include "treasury/MonthlyProcessing.h"
#include "treasury/TFrmContasCorrentes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmProcFinanceiro);

TFrmProcFinanceiro::TFrmProcFinanceiro(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmProcFinanceiro"));
    setWindowTitle(QStringLiteral("Processamento Financeiro"));
    edmes = MonthFieldLayout::monthEdit(this, "edmes");
    edano = MonthFieldLayout::yearEdit(this, "edano");
    ChAtualizarPl = named<QCheckBox>(this, "ChAtualizarPl");
    ChAtualizarPl->setText(QStringLiteral("Atualizar Plano de Contas"));
    bt1 = named<QPushButton>(this, "bt1");
    bt1->setText(QStringLiteral("&Ok"));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in a field could
    // then press it and start the processing.
    bt1->setAutoDefault(false);
    bt2 = named<QPushButton>(this, "bt2");
    bt2->setText(QStringLiteral("Sai&r"));
    bt2->setAutoDefault(false);
    Gauge1 = named<QProgressBar>(this, "Gauge1");
    Gauge1->setValue(0);

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Mês")), 0, 0);
    g->addWidget(edmes, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Ano")), 0, 2);
    g->addWidget(edano, 0, 3);
    g->addWidget(ChAtualizarPl, 1, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bt1);
    buttons->addWidget(bt2);
    g->addLayout(buttons, 2, 0, 1, 4);
    g->addWidget(Gauge1, 3, 0, 1, 4);
    setTabOrder(edmes, edano);
    setTabOrder(edano, ChAtualizarPl);
    setTabOrder(ChAtualizarPl, bt1);
    setTabOrder(bt1, bt2);

    connect(bt1, &QPushButton::clicked, this, &TFrmProcFinanceiro::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &TFrmProcFinanceiro::bt2Click);
    onExit(edmes, [this] { edmesExit(); });
    onEnter(edano, [this] { edanoEnter(); });
}

TFrmProcFinanceiro::~TFrmProcFinanceiro() = default;

void TFrmProcFinanceiro::edmesExit() {
    MonthFieldLayout::leaveMonth(edmes);
}

void TFrmProcFinanceiro::edanoEnter() {
    MonthFieldLayout::enterYear(edano);
}

void TFrmProcFinanceiro::bt1Click() {
    const MonthlyProcessingRequest request{edmes->text(), edano->text(),
                                           ChAtualizarPl->isChecked()};
    // Declared outside the lambda so that the switch below can read it; when attempt reports
    // failure the form stays open with the typed values.
    MonthlyProcessing::Result r;
    if (!dialogs::attempt([&] { r = MonthlyProcessing(*dm).run(request); }))
        return;
    // Done is the one outcome that goes on; the other three leave the bar untouched.
    switch (r.outcome) {
    case MonthlyProcessing::Outcome::Incomplete:
        dialogs::warn(r.message);
        edmes->setFocus();
        return;
    case MonthlyProcessing::Outcome::InvalidMonth:
        dialogs::inform(r.message);
        edmes->setFocus();
        return;
    case MonthlyProcessing::Outcome::YearNotStarted:
        dialogs::warn(r.message);
        edmes->setFocus();
        return;
    case MonthlyProcessing::Outcome::Done:
        break;
    }
    // QProgressBar shows a busy animation when minimum and maximum are both 0, so a run with no
    // groups gets a maximum of 1 and ends at 1 of 1; with 7 groups it ends at 7 of 7.
    Gauge1->setMaximum(std::max(1, r.groups));
    Gauge1->setValue(Gauge1->maximum());
    TFrmContasCorrentes::confirmTypedOpenings(*dm, r.toConfirm,
                                              QStringLiteral("Processamento Financeiro"));
    // Yes keeps the window open with the same fields for the next run; another answer closes it as
    // accepted.
    if (dialogs::message(QStringLiteral("Processar outro Mês?"),
                         QStringLiteral("Processamento Financeiro"), DialogIcon::Question,
                         DialogButtons::YesNo, DialogResult::Yes) == DialogResult::Yes) {
        edmes->setFocus();
        return;
    }
    accept();
}

void TFrmProcFinanceiro::bt2Click() {
    reject();
}

} // namespace qv
