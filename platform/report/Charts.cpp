/*
 * Fills a Qt chart from a ChartData. draw() empties the chart, sets its common look and hands the
 * entries to drawPie or drawBars; view() and picture() both go through it, one for a live widget
 * and one for an image. drawPie gets its slice texts from share(), which divides by the sum that
 * total() gives.
 */
#include "platform/report/Charts.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QLocale>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace qv {
namespace {

const QLocale& brazil() {
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

double total(const ChartData& data) {
    double sum = 0.0;
    for (const auto& e : data.entries)
        sum += e.value;
    return sum;
}

void drawPie(QChart* chart, const ChartData& data) {
    auto* series = new QPieSeries;
    series->setPieSize(0.7);
    for (size_t i = 0; i < data.entries.size(); ++i) {
        const auto& e = data.entries[i];
        auto* slice = series->append(e.label, e.value);
        if (e.colour.isValid())
            slice->setColor(e.colour);
        // The share replaces the entry's label on the slice itself; the legend below is given the
        // label instead.
        if (data.percentages) {
            slice->setLabel(Charts::share(data, i));
            slice->setLabelVisible(true);
        }
    }
    // The legend makes its markers when the series is added, so this comes before they are read.
    chart->addSeries(series);
    // The legend names each slice, with its value when asked.
    const auto markers = chart->legend()->markers(series);
    // Markers are paired with entries by position, which works because the slices were appended in
    // entry order.
    for (int i = 0; i < markers.size() && i < static_cast<int>(data.entries.size()); ++i) {
        const auto& e = data.entries[static_cast<size_t>(i)];
        markers[i]->setLabel(data.legendValues ? e.label + QStringLiteral("  ") +
                                                     brazil().toString(e.value, 'f', 2)
                                               : e.label);
    }
    chart->legend()->setAlignment(Qt::AlignRight);
}

void drawBars(QChart* chart, const ChartData& data) {
    auto* series = new QBarSeries;
    if (!data.barLabels.isEmpty()) {
        series->setLabelsVisible(true);
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        series->setLabelsFormat(data.barLabels);
    }
    QFont bold = chart->font();
    bold.setBold(true);
    // Starting from the minimum keeps the axis that high when the bars are lower.
    double tallest = data.axisMinimum;
    for (const auto& e : data.entries) {
        // Each entry is a set of its own with a single value, which gives every bar its own colour
        // and its own name in the legend.
        auto* set = new QBarSet(e.label);
        set->append(e.value);
        if (e.colour.isValid())
            set->setColor(e.colour);
        set->setLabelColor(data.barLabelColour);
        set->setLabelFont(bold);
        series->append(set);
        tallest = std::max(tallest, e.value);
    }
    chart->addSeries(series);
    // The default axes are built from the series already in the chart, so it is added first.
    chart->createDefaultAxes();
    if (auto* axis = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0))) {
        // Room above the tallest bar for its label.
        axis->setRange(0, tallest * 1.15);
        if (!data.axisFormat.isEmpty())
            axis->setLabelFormat(data.axisFormat);
        axis->applyNiceNumbers();
    }
    // All bars stand in one category, so a label under them would tell nothing apart.
    for (QAbstractAxis* a : chart->axes(Qt::Horizontal))
        a->setLabelsVisible(false);
}

} // namespace

void Charts::draw(QChart* chart, const ChartData& data) {
    chart->removeAllSeries();
    // Without this a pie drawn after bars would keep their axes.
    for (QAbstractAxis* a : chart->axes())
        chart->removeAxis(a);
    chart->setBackgroundBrush(Qt::white);
    chart->setLocale(brazil());
    chart->setLocalizeNumbers(true);
    chart->setTitle(data.title);
    chart->legend()->setVisible(true);
    if (data.kind == ChartData::Kind::Pie)
        drawPie(chart, data);
    else
        drawBars(chart, data);
}

QChartView* Charts::view(const ChartData& data, QWidget* parent) {
    auto* v = new QChartView(parent);
    v->setRenderHint(QPainter::Antialiasing);
    draw(v->chart(), data);
    return v;
}

QImage Charts::picture(const ChartData& data, const QSize& pixels) {
    QGraphicsScene scene;
    auto* chart = new QChart; // the scene owns it
    chart->setAnimationOptions(QChart::NoAnimation);
    draw(chart, data);
    scene.addItem(chart);
    // One scene unit is one pixel, so the chart is rendered without scaling.
    const QRectF area(QPointF(0, 0), QSizeF(pixels));
    chart->setGeometry(area);
    scene.setSceneRect(area);
    // The chart lays its title, legend and plot out on the posted request.
    QCoreApplication::sendPostedEvents();
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, area, area);
    return image;
}

QString Charts::share(const ChartData& data, size_t entry) {
    const double sum = total(data);
    // Also keeps the division below from running on a zero sum.
    if (sum == 0.0 || entry >= data.entries.size())
        return QStringLiteral("0%");
    // Of the values 3 and 1, the first gives 300 / 4 = 75, a whole number, written without
    // decimals; 1 of 3 gives 33.33..., written "33,3%".
    const double pct = data.entries[entry].value * 100.0 / sum;
    return brazil().toString(pct, 'f', pct == std::round(pct) ? 0 : 1) + QLatin1Char('%');
}

} // namespace qv
