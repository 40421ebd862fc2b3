#pragma once
#include "platform/report/ReportFont.h"

#include <QStringList>
#include <vector>

namespace qv {

// Measures report text in millimetres, the same on every output device:
// fonts are measured once at a fixed high resolution without hinting.
class TextMetrics {
public:
    static double lineHeightMm(const ReportFont& font);
    static double widthMm(const ReportFont& font, const QString& text);
    // Word wrap into lines no wider than `widthMm`; line breaks in the text
    // are kept, a word longer than a line is broken where it must be.
    // `paragraphEnds`, when given, receives for each line whether it ends
    // its paragraph (a justified text leaves those lines as they are).
    static QStringList wrap(const ReportFont& font, const QString& text, double widthMm,
                            std::vector<bool>* paragraphEnds = nullptr);
};

} // namespace qv
