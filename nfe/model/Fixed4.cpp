#include "nfe/model/Fixed4.h"

#include "platform/locale/NumberFormat.h"

#include <cmath>

namespace qv::nfe {

Fixed4::Fixed4(double value) {
    if (!std::isfinite(value))
        return;
    // Rounded on the decimal value first, so the scaled double is within a
    // hair of a whole number and llround only takes that hair away.
    m_raw = std::llround(RoundHalfAway(value, 4) * double(kScale));
}

QString Fixed4::ToDecimalText() const {
    const quint64 magnitude = m_raw < 0 ? quint64(0) - quint64(m_raw) : quint64(m_raw);
    QString text = QString::number(magnitude / kScale) + QLatin1Char('.') +
                   QString::number(magnitude % kScale).rightJustified(4, QLatin1Char('0'));
    if (m_raw < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace qv::nfe
