// The chart page of the receivables window.
#include "receivables/TFrmReceber.h"

#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/Charts.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskedDateEdit.h"
#include "receivables/ReceivableEntry.h"
#include "receivables/ReceivablesPrintouts.h"

#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

// Builds the third tab. The chart is drawn empty with its title at first, so the page has its view
// from the start and SpeedButton3Click merely redraws what is in it.
void TFrmReceber::buildChartPage() {
    edclienteII = named<QLineEdit>(TabSheet3, "edclienteII");
    lbclienteII = named<QLabel>(TabSheet3, "lbclienteII");
    mevenctoinicial = named<MaskedDateEdit>(TabSheet3, "mevenctoinicial");
    mevenctofinal = named<MaskedDateEdit>(TabSheet3, "mevenctofinal");
    SpeedButton3 = speedButton(TabSheet3, "SpeedButton3", QStringLiteral("G&erar"), QString());
    connect(SpeedButton3, &QToolButton::clicked, this, &TFrmReceber::SpeedButton3Click);
    ChartData empty;
    empty.kind = ChartData::Kind::Bars;
    empty.title = QStringLiteral("Gráfico - Documentos à Receber");
    auto* view = Charts::view(empty, TabSheet3);
    view->setObjectName(QStringLiteral("Chart1"));
    // Kept as a plain QWidget pointer because that is how the class declares it. SpeedButton3Click
    // casts it back to QChartView without a check, so nothing but a chart view may be stored here.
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
    // The due dates use the same exit checks as the periods of the consult page; the end field is
    // checked against its start.
    onExit(mevenctoinicial, [this] { startDateExit(mevenctoinicial); });
    onExit(mevenctofinal, [this] { endDateExit(mevenctoinicial, mevenctofinal); });
    onExit(edclienteII, [this] {
        if (edclienteII->text().isEmpty())
            return;
        // Filled inside the lambda and read after it. When it stays empty the user is told and the
        // focus goes back to the code.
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
    // Both dates are required. A blank or invalid one ends the click without a message, and the
    // chart drawn before stays on screen.
    if (mevenctoinicial->isBlank() || mevenctofinal->isBlank())
        return;
    if (!mevenctoinicial->date().isValid() || !mevenctofinal->date().isValid())
        return;
    // Stays empty when no client is typed, which is how chartTotals learns that none was named.
    // Text that gives no code stops here, so it is not mistaken for that case.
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
        // Replaced after chartTotals has returned, so if that call throws, the bars and title
        // still describe the chart on screen. The order Geral, Pago, Receber has to match that of
        // shares and of the colours below.
        chartBars_ = {{QStringLiteral("Total Geral"), t.geral, shares[0]},
                      {QStringLiteral("Total Pago"), t.pago, shares[1]},
                      {QStringLiteral("Total à Receber"), t.receber, shares[2]}};
        chartTitle_ =
            ReceivablesPrintouts::chartTitle(mevenctoinicial->text(), mevenctofinal->text());
        // Green, blue and red, matched to chartBars_ by position. The loop below indexes this
        // array by bar number, so a further bar needs a further colour.
        const QColor colours[] = {QColor(0, 128, 64), QColor(0, 0, 255), QColor(255, 0, 0)};
        // The bars stand as tall as their shares, which keeps them in the
        // amounts' proportion, so that the share can be printed above each
        // bar; the legend carries the amounts.
        ChartData data;
        data.kind = ChartData::Kind::Bars;
        data.title = chartTitle_;
        // Qt Charts replaces @value with the bar's value, here the share, so the label reads as a
        // percentage.
        data.barLabels = QStringLiteral("@value%");
        data.barLabelColour = Qt::blue;
        // A printf format in which the doubled sign prints one per cent sign: 40 on the axis shows
        // as 40%.
        data.axisFormat = QStringLiteral("%.0f%%");
        data.axisMinimum = 10.0;
        // Each entry joins the caption and the amount for the legend, while the height comes from
        // the share. A caption reads, for instance, Total Pago, then R$ and the formatted amount.
        for (size_t i = 0; i < chartBars_.size(); ++i)
            data.entries.push_back(
                {chartBars_[i].label + QStringLiteral(" R$ ") + FormatMoney(chartBars_[i].value),
                 chartBars_[i].share, colours[i]});
        Charts::draw(static_cast<QChartView*>(Chart1)->chart(), data);
    });
}

} // namespace qv
