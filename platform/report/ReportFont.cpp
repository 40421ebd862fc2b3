/*
 * Maps the font names of report layouts to the families that print and builds the matching QFont.
 */
#include "platform/report/ReportFont.h"

namespace qv {

// Ignores case and matches some names by their start, so "Arial Narrow" prints as Liberation Sans
// too. Unknown families come back unchanged.
QString ReportFont::printedFamily(const QString& family) {
    const QString f = family.toLower();
    if (f.startsWith(QLatin1String("arial")) || f == QLatin1String("helvetica") ||
        f == QLatin1String("ms sans serif") || f == QLatin1String("tahoma") ||
        f == QLatin1String("verdana"))
        return QStringLiteral("Liberation Sans");
    if (f.startsWith(QLatin1String("times")))
        return QStringLiteral("Liberation Serif");
    if (f.startsWith(QLatin1String("courier")) || f == QLatin1String("lucida console"))
        return QStringLiteral("Liberation Mono");
    return family;
}

QFont ReportFont::toQFont() const {
    QFont f(printedFamily(family));
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    // Widths measured once for the layout hold on every device.
    f.setHintingPreference(QFont::PreferNoHinting);
    // Without kerning, a character's advance does not depend on its neighbours.
    f.setKerning(false);
    return f;
}

} // namespace qv
