// The chart page of the receivables window.
#include "receivables/TFrmReceber.h"

#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskedDateEdit.h"
#include "receivables/ReceivableEntry.h"
#include "receivables/ReceivablesPrintouts.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace qv {

using namespace controls;

void TFrmReceber::buildChartPage() {
    edclienteII = named<QLineEdit>(TabSheet3, "edclienteII");
    lbclienteII = named<QLabel>(TabSheet3, "lbclienteII");
    mevenctoinicial = named<MaskedDateEdit>(TabSheet3, "mevenctoinicial");
    mevenctofinal = named<MaskedDateEdit>(TabSheet3, "mevenctofinal");
    SpeedButton3 = speedButton(TabSheet3, "SpeedButton3", QStringLiteral("G&erar"), QString());
    connect(SpeedButton3, &QToolButton::clicked, this, &TFrmReceber::SpeedButton3Click);
    auto* view = new QChartView(TabSheet3);
    view->setObjectName(QStringLiteral("Chart1"));
    view->chart()->setTitle(QStringLiteral("Gráfico - Documentos à Receber"));
    view->chart()->setBackgroundBrush(Qt::white);
    view->chart()->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    view->chart()->setLocalizeNumbers(true);
    Chart1 = view;
    auto* v = new QVBoxLayout(TabSheet3);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Vencimento")));
    row->addWidget(mevenctoinicial);
    row->addWidget(new QLabel(QStringLiteral("à")));
    row->addWidget(mevenctofinal);
    row->addWidget(new QLabel(QStringLiteral("Cliente")));
    row->addWidget(edclienteII);
    row->addWidget(lbclienteII);
    row->addWidget(SpeedButton3);
    row->addStretch();
    v->addLayout(row);
    v->addWidget(view, 1);
    onExit(mevenctoinicial, [this] { startDateExit(mevenctoinicial); });
    onExit(mevenctofinal, [this] { endDateExit(mevenctoinicial, mevenctofinal); });
    onExit(edclienteII, [this] {
        if (edclienteII->text().isEmpty())
            return;
        std::optional<QString> name;
        dialogs::attempt([&] { name = ReceivableEntry(*dm).clientName(edclienteII->text()); });
        if (name) {
            lbclienteII->setText(*name);
            return;
        }
        dialogs::inform(QStringLiteral("Cliente não Localizado"));
        edclienteII->setFocus();
    });
}

void TFrmReceber::SpeedButton3Click() {
    if (mevenctoinicial->isBlank() || mevenctofinal->isBlank())
        return;
    if (!mevenctoinicial->date().isValid() || !mevenctofinal->date().isValid())
        return;
    std::optional<int> client;
    if (!edclienteII->text().isEmpty()) {
        client = ReceivableEntry::clientCode(edclienteII->text());
        if (!client) {
            dialogs::inform(QStringLiteral("Cliente não Localizado"));
            return;
        }
    }
    dialogs::attempt([&] {
        const auto t = ReceivablesPrintouts(*dm).chartTotals(mevenctoinicial->date(),
                                                             mevenctofinal->date(), client);
        const auto shares = t.shares();
        chartBars_ = {{QStringLiteral("Total Geral"), t.geral, shares[0]},
                      {QStringLiteral("Total Pago"), t.pago, shares[1]},
                      {QStringLiteral("Total à Receber"), t.receber, shares[2]}};
        chartTitle_ =
            ReceivablesPrintouts::chartTitle(mevenctoinicial->text(), mevenctofinal->text());
        const QColor colours[] = {QColor(0, 128, 64), QColor(0, 0, 255), QColor(255, 0, 0)};
        auto* chart = static_cast<QChartView*>(Chart1)->chart();
        chart->removeAllSeries();
        for (QAbstractAxis* a : chart->axes())
            chart->removeAxis(a);
        // The bars stand as tall as their shares, which keeps them in the
        // amounts' proportion, so that the share can be printed above each
        // bar; the legend carries the amounts.
        auto* series = new QBarSeries;
        series->setLabelsVisible(true);
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        series->setLabelsFormat(QStringLiteral("@value%"));
        QFont bold = chart->font();
        bold.setBold(true);
        for (size_t i = 0; i < chartBars_.size(); ++i) {
            auto* set = new QBarSet(chartBars_[i].label + QStringLiteral(" R$ ") +
                                    FormatMoney(chartBars_[i].value));
            set->append(chartBars_[i].share);
            set->setColor(colours[i]);
            set->setLabelColor(Qt::blue);
            set->setLabelFont(bold);
            series->append(set);
        }
        chart->addSeries(series);
        chart->createDefaultAxes();
        if (auto* axis = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0))) {
            // Room above the tallest bar for its label.
            axis->setRange(0, std::max({10.0, shares[0], shares[1], shares[2]}) * 1.15);
            axis->setLabelFormat(QStringLiteral("%.0f%%"));
            axis->applyNiceNumbers();
        }
        for (QAbstractAxis* a : chart->axes(Qt::Horizontal))
            a->setLabelsVisible(false);
        chart->setTitle(chartTitle_);
    });
}

} // namespace qv
