/*
 * Puts "!" before each "!", "%" and "_": the text "50%_a" becomes "50!%!_a".
 */
#include "platform/db/LikePattern.h"

namespace qv {

QString LikeEscaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('!');
        out += c;
    }
    return out;
}

} // namespace qv
