/*
 * Places the cheque's texts at fixed positions over a preprinted form. The two lines of words go
 * through wordsLine(), which measures the words and fills the rest of the field with "*.", while
 * the other labels are set directly.
 */
#include "treasury/ChequeReport.h"
#include "platform/report/TextMetrics.h"

#include <algorithm>

namespace qv {
namespace {

// A line of words in the cheque's words field: the words from `x`, and
// the filler from the end of the words to the end of the field.
void wordsLine(ReportBand& band, const ReportFont& font, double x, double y, double width,
               int pairs, const QString& words, const QString& name) {
    // `font` must be the one the band prints with, or the filler would start at the wrong place.
    const double wordsWidth = TextMetrics::widthMm(font, words);
    band.label(words, {x, y, wordsWidth, 4.5}).name(name);
    const double gap = words.isEmpty() ? 0.0 : 1.0;
    // With x 29.6, width 140 and words 80 wide, the filler starts at 110.6 and is 59 wide. Words
    // wider than the field stop it at 169.6 with width 0, never negative. Without words it covers
    // the whole field.
    const double left = std::min(x + wordsWidth + gap, x + width);
    band.label(ChequeReport::filler(pairs), {left, y, x + width - left, 4.5})
        .clip()
        .name(name + QStringLiteral("filler"));
}

} // namespace

QString ChequeReport::filler(int pairs) {
    return QStringLiteral("*.").repeated(pairs);
}

ChequeReport::ChequeReport(const ChequeLabels& c) : Report(QStringLiteral("Impressão de Cheque")) {
    page() = PageSetup::a4().margins(10, 5, 10, 5);
    // Set before the bands, as wordsLine() measures with defaultFont().
    defaultFont() = ReportFont::arial(10);
    auto& band = title(38.9);
    band.label(c.qrvalor, {137.6, 0.8, 25.7, 4.5}).name(QStringLiteral("qrvalor"));
    wordsLine(band, defaultFont(), 29.6, 8.7, 140.0, 63, c.qrlinha1, QStringLiteral("qrlinha1"));
    wordsLine(band, defaultFont(), 12.7, 15.1, 156.9, 66, c.qrlinha2, QStringLiteral("qrlinha2"));
    band.label(c.qrnominal, {12.7, 21.4, 156.9, 4.5}).name(QStringLiteral("qrnominal"));
    band.label(c.qrcidade, {80.4, 27.8, 36.2, 4.5}).name(QStringLiteral("qrcidade"));
    band.label(c.qrdia, {119.1, 27.8, 4.5, 4.5}).name(QStringLiteral("qrdia"));
    band.label(c.qrmes, {133.3, 27.8, 29.9, 4.5}).name(QStringLiteral("qrmes"));
    band.label(c.qrano, {165.1, 27.8, 8.7, 4.5}).name(QStringLiteral("qrano"));
}

} // namespace qv
