/*
 * Prepares a yearly statement of the chart of accounts and presents it through the chosen report
 * option. The member Query1 links the two halves of a click: the preparation receives it first,
 * then the report is built on the same query. A progress bar follows the preparation through a
 * callback.
 */
#include "treasury/TFrmPlanoContasAno.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowRegistry.h"
#include "treasury/AnnualChartReport.h"
#include "treasury/AnnualChartStatement.h"
#include "treasury/MonthFieldLayout.h"
#include "treasury/ReportChoiceLayout.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmPlanoContasAno);

// Query1 is bound to the connection in the initializer list, so dm must already exist when this
// window is constructed, not merely when the button is pressed.
TFrmPlanoContasAno::TFrmPlanoContasAno(QWidget* parent)
    : FormBase(parent), Query1(dm->ZConnection1, QStringLiteral("Query1")) {
    setObjectName(QStringLiteral("FrmPlanoContasAno"));
    setWindowTitle(QStringLiteral("Demonstrativo Plano de Contas - Anual"));
    auto* yearBox = named<QGroupBox>(this, "GroupBox1");
    yearBox->setTitle(QStringLiteral("Ano"));
    edano = MonthFieldLayout::yearEdit(yearBox, "edano");
    auto* yearRow = new QHBoxLayout(yearBox);
    yearRow->addWidget(edano);
    yearRow->addStretch();
    choice_ = ReportChoiceLayout::make(this, QStringLiteral("Visualizar"), QStringLiteral("Sair"));
    auto* options = choice_.RadioGroup1;
    rb1 = choice_.rb1;
    rb2 = choice_.rb2;
    bt1 = choice_.bt1;
    bt2 = choice_.bt2;
    Gauge1 = named<QProgressBar>(this, "Gauge1");
    // The range gives twelve steps, so a reported 6 shows as half done. QProgressBar ignores a
    // value outside 0 to 12 and keeps the one it had.
    Gauge1->setRange(0, 12);
    Gauge1->setValue(0);

    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(yearBox);
    top->addWidget(options);
    v->addLayout(top);
    auto* buttons = new QHBoxLayout;
    choice_.addButtons(buttons);
    v->addLayout(buttons);
    v->addWidget(Gauge1);
    setTabOrder(edano, rb1);
    setTabOrder(rb1, rb2);
    setTabOrder(rb2, bt1);
    setTabOrder(bt1, bt2);
    connect(bt1, &QPushButton::clicked, this, &TFrmPlanoContasAno::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &TFrmPlanoContasAno::bt2Click);
}

TFrmPlanoContasAno::~TFrmPlanoContasAno() = default;

void TFrmPlanoContasAno::bt1Click() {
    // Reset at the start rather than at the end: the bar keeps its last position after a run and
    // goes back to 0 on the next click.
    Gauge1->setValue(0);
    dialogs::attempt([&] {
        const auto p = AnnualChartStatement(*dm).prepare(edano->text(), Query1,
                                                         [this](int m) { Gauge1->setValue(m); });
        // A missing year stops here, before any report is built on Query1.
        if (p.outcome == AnnualChartStatement::Outcome::NoYear) {
            dialogs::inform(p.message);
            edano->setFocus();
            return;
        }
        AnnualChartReport report(p.title, p.shop, Query1);
        // The choice group presents the report itself, since it holds the rb1 and rb2 options.
        choice_.present(report, this);
    });
}

void TFrmPlanoContasAno::bt2Click() {
    reject();
}

} // namespace qv
