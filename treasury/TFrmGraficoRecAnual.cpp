/*
 * Asks for a year and previews its sales as a chart. A click passes the year text to the sales
 * query, whose result is either a set of sales or nothing; only a set goes on to the report. The
 * window keeps a copy of the last charted series, which outlives the report object built for the
 * click.
 */
#include "treasury/TFrmGraficoRecAnual.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowRegistry.h"
#include "treasury/MonthFieldLayout.h"
#include "treasury/OkExitLayout.h"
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
    const OkExitLayout buttons = OkExitLayout::make(this);
    bt1 = buttons.bt1;
    bt2 = buttons.bt2;
    auto* v = new QVBoxLayout(this);
    auto* year = new QHBoxLayout;
    year->addWidget(new QLabel(QStringLiteral("Ano"), this));
    year->addWidget(edano);
    year->addStretch();
    v->addLayout(year);
    auto* bottom = new QHBoxLayout;
    buttons.addTo(bottom);
    v->addLayout(bottom);
    setTabOrder(edano, bt1);
    setTabOrder(bt1, bt2);
    connect(bt1, &QPushButton::clicked, this, &TFrmGraficoRecAnual::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &TFrmGraficoRecAnual::bt2Click);
}

TFrmGraficoRecAnual::~TFrmGraficoRecAnual() = default;

void TFrmGraficoRecAnual::bt1Click() {
    dialogs::attempt([&] {
        const auto sales = YearSales::run(dm->ZConnection1, edano->text());
        // No result means there is nothing to draw: the user is told and returned to the year
        // field. chart_ is left alone here, so it still holds the series of the last year that was
        // charted.
        if (!sales) {
            dialogs::inform(YearSales::emptyYearMessage());
            edano->setFocus();
            return;
        }
        YearSalesChartReport report(*sales);
        // Taken before the preview, so chart() already gives the new series while the preview is
        // being made, and keeps it if the preview fails.
        chart_ = report.chart();
        reports::preview(ReportDocument(report), this);
    });
}

void TFrmGraficoRecAnual::bt2Click() {
    reject();
}

} // namespace qv
