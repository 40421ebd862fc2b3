/*
 * Lets the clerk pick a month and a level of detail, and presents the chart of accounts for it as
 * a pie. The first show runs FormShow, which opens the financial processing window before anything
 * is drawn, as its message asks. bt1Click then turns the combo row into a month number, has
 * PlanPieChart build the pie from the database and gives the finished report to choice_, whose
 * radio buttons and buttons the form borrows.
 */
#include "treasury/TFrmPlanoContas_Graf.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowRegistry.h"
#include "treasury/ChartPieReport.h"
#include "treasury/MonthFieldLayout.h"
#include "treasury/PlanPieChart.h"
#include "treasury/ReportChoiceLayout.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmPlanoContas_Graf);

TFrmPlanoContas_Graf::TFrmPlanoContas_Graf(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmPlanoContas_Graf"));
    setWindowTitle(QStringLiteral("Gráfico - Plano de Contas"));
    cbmes = MonthFieldLayout::monthCombo(this, "cbmes");
    auto* kind = named<QGroupBox>(this, "RadioGroup2");
    kind->setTitle(QStringLiteral("Opções do Relatório"));
    rbsintetico = named<QRadioButton>(kind, "rbsintetico");
    rbsintetico->setText(QStringLiteral("&Sintético"));
    rbsintetico->setChecked(true);
    rbanalitico = named<QRadioButton>(kind, "rbanalitico");
    rbanalitico->setText(QStringLiteral("&Analítico"));
    auto* kindRow = new QHBoxLayout(kind);
    kindRow->addWidget(rbsintetico);
    kindRow->addWidget(rbanalitico);
    choice_ = ReportChoiceLayout::make(this, QStringLiteral("Visualizar"), QStringLiteral("Sair"));
    auto* options = choice_.RadioGroup1;
    rb1 = choice_.rb1;
    rb2 = choice_.rb2;
    bt1 = choice_.bt1;
    bt2 = choice_.bt2;

    auto* v = new QVBoxLayout(this);
    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(new QLabel(QStringLiteral("Mês")));
    monthRow->addWidget(cbmes);
    monthRow->addStretch();
    v->addLayout(monthRow);
    auto* groups = new QHBoxLayout;
    groups->addWidget(kind);
    groups->addWidget(options);
    v->addLayout(groups);
    auto* buttons = new QHBoxLayout;
    choice_.addButtons(buttons);
    v->addLayout(buttons);
    QWidget* order[] = {cbmes, rbsintetico, rbanalitico, rb1, rb2, bt1, bt2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    connect(bt1, &QPushButton::clicked, this, &TFrmPlanoContas_Graf::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &TFrmPlanoContas_Graf::bt2Click);
}

TFrmPlanoContas_Graf::~TFrmPlanoContas_Graf() = default;

// Qt sends a show event each time the window reappears, so shown_ keeps FormShow to the first one;
// it is set before the call, so an event arriving while FormShow still has its windows open does
// not start it again.
void TFrmPlanoContas_Graf::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmPlanoContas_Graf::FormShow() {
    dialogs::inform(QStringLiteral("Para realizar este procedimento, realize\n"
                                   "o processamento financeiro"));
    if (WindowRegistry::open(QStringLiteral("TFrmProcFinanceiro"), this) ==
        WindowRegistry::OpenResult::NotAvailable)
        dialogs::inform(QStringLiteral("Janela ainda não disponível"));
}

void TFrmPlanoContas_Graf::bt1Click() {
    // Combo rows count from 0, so row 2 gives month 3; with no row selected the index is -1 and
    // the result 0, which ends the click.
    const int month = cbmes->currentIndex() + 1;
    if (month < 1)
        return; // no month chosen
    dialogs::attempt([&] {
        const PlanPieChart::Pie pie =
            PlanPieChart::build(dm->ZConnection1, month, rbanalitico->isChecked());
        ChartPieReport report(pie);
        // The report ends with this lambda, so the series is kept in chart_ for chart() to return.
        chart_ = report.chart();
        choice_.present(report, this);
    });
}

void TFrmPlanoContas_Graf::bt2Click() {
    reject();
}

} // namespace qv
