#pragma once
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

class QChart;
class QChartView;
class QWidget;

namespace qv {

// A chart built from series data, the one place that draws charts: a pie
// or a row of bars, with percentages on the slices or values above the
// bars, and a legend. Drawn into a window's view or as a picture for a
// report band.
struct ChartData {
    enum class Kind { Pie, Bars };
    struct Entry {
        QString label; // in the legend
        double value = 0.0;
        QColor colour; // invalid: chosen automatically
    };

    Kind kind = Kind::Pie;
    QString title;
    std::vector<Entry> entries;
    // Pie: each slice marked with its share of the whole ("75%").
    bool percentages = true;
    // Pie: the legend shows each slice's value after its label.
    bool legendValues = true;
    // Bars: the text above each bar ("@value%"); empty shows none.
    QString barLabels;
    QColor barLabelColour = Qt::black;
    // Bars: the value axis's label format ("%.0f%%"); empty keeps the
    // default. The axis reaches 15% above the tallest bar and at least to
    // `axisMinimum`.
    QString axisFormat;
    double axisMinimum = 0.0;
};

class Charts {
public:
    // Replaces what `chart` shows by `data`.
    static void draw(QChart* chart, const ChartData& data);
    // A view of the chart, for a window.
    static QChartView* view(const ChartData& data, QWidget* parent = nullptr);
    // The chart painted on white, `pixels` large, for a report band.
    static QImage picture(const ChartData& data, const QSize& pixels);
    // The pie's share text of one entry ("75%", "33,3%").
    static QString share(const ChartData& data, size_t entry);
};

} // namespace qv
