#include "treasury/TFrmGraficoRecAnual.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowRegistry.h"
#include "treasury/MonthFieldLayout.h"
#include "treasury/YearSales.h"
#include "treasury/YearSalesChartReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmGraficoRecAnual);

TFrmGraficoRecAnual::TFrmGraficoRecAnual(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmGraficoRecAnual"));
    setWindowTitle(QStringLiteral("Gráfico - Vendas por Ano"));
    edano = MonthFieldLayout::yearEdit(this, "edano");
    bt1 = named<QPushButton>(this, "bt1");
    bt1->setText(QStringLiteral("&Ok"));
    bt2 = named<QPushButton>(this, "bt2");
    bt2->setText(QStringLiteral("Sai&r"));
    for (QPushButton* b : {bt1, bt2})
        b->setAutoDefault(false);
    auto* v = new QVBoxLayout(this);
    auto* year = new QHBoxLayout;
    year->addWidget(new QLabel(QStringLiteral("Ano"), this));
    year->addWidget(edano);
    year->addStretch();
    v->addLayout(year);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bt1);
    buttons->addWidget(bt2);
    v->addLayout(buttons);
    setTabOrder(edano, bt1);
    setTabOrder(bt1, bt2);
    connect(bt1, &QPushButton::clicked, this, &TFrmGraficoRecAnual::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &TFrmGraficoRecAnual::bt2Click);
}

TFrmGraficoRecAnual::~TFrmGraficoRecAnual() = default;

void TFrmGraficoRecAnual::bt1Click() {
    dialogs::attempt([&] {
        const auto sales = YearSales::run(dm->ZConnection1, edano->text());
        if (!sales) {
            dialogs::inform(YearSales::emptyYearMessage());
            edano->setFocus();
            return;
        }
        YearSalesChartReport report(*sales);
        chart_ = report.chart();
        reports::preview(ReportDocument(report), this);
    });
}

void TFrmGraficoRecAnual::bt2Click() {
    reject();
}

} // namespace qv
