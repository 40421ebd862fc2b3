/*
 * Measures and wraps text against a 1200 dpi in-memory image. Metrics are built on a font's first
 * use and kept in a cache shared by the public functions. These calculate in pixels of that image
 * and convert to or from millimetres at the edges.
 */
#include "platform/report/TextMetrics.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <memory>

namespace qv {
namespace {

constexpr double kDpi = 1200.0;
constexpr double kMmPerPixel = 25.4 / kDpi;

QPaintDevice* referenceDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        // The image takes whole dots per metre: 1200 / 0.0254 is about 47244.09, stored as 47244.
        const int dpm = static_cast<int>(kDpi / 0.0254 + 0.5);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        return image;
    }();
    return &device;
}

const QFontMetricsF& metrics(const ReportFont& font) {
    static QHash<QString, std::shared_ptr<QFontMetricsF>> cache;
    const QString key = QStringLiteral("%1|%2|%3%4%5")
                            .arg(font.family)
                            .arg(font.pointSize)
                            .arg(font.bold)
                            .arg(font.italic)
                            .arg(font.underline);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, std::make_shared<QFontMetricsF>(font.toQFont(), referenceDevice()));
    return *it.value();
}

} // namespace

double TextMetrics::lineHeightMm(const ReportFont& font) {
    return metrics(font).lineSpacing() * kMmPerPixel;
}

double TextMetrics::widthMm(const ReportFont& font, const QString& text) {
    return metrics(font).horizontalAdvance(text) * kMmPerPixel;
}

QStringList TextMetrics::wrap(const ReportFont& font, const QString& text, double widthMm,
                              std::vector<bool>* paragraphEnds) {
    const QFontMetricsF& fm = metrics(font);
    // A width of 50.8 mm gives a limit of 2400 pixels.
    const double limit = widthMm / kMmPerPixel;
    QStringList lines;
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& paragraph : normalised.split(QLatin1Char('\n'))) {
        QString line;
        // Runs of spaces shrink to one and leading spaces vanish; an empty paragraph still yields
        // one empty line.
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(candidate) <= limit) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            line = word;
            // A word wider than the line is broken where it must be.
            while (line.size() > 1 && fm.horizontalAdvance(line) > limit) {
                // At least one character is cut off per pass, so the loop ends even when a single
                // character is wider than the limit.
                int n = line.size() - 1;
                while (n > 1 && fm.horizontalAdvance(line.left(n)) > limit)
                    --n;
                lines << line.left(n);
                line = line.mid(n);
            }
        }
        lines << line;
        if (paragraphEnds) {
            // New lines start as false, then the paragraph's last turns true: paragraphs of 2 and
            // 1 lines give false, true, true. Pass an empty vector, since resize() keeps the
            // entries already there.
            paragraphEnds->resize(static_cast<size_t>(lines.size()), false);
            paragraphEnds->back() = true;
        }
    }
    return lines;
}

} // namespace qv
