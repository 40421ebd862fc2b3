/*
 * Fills an edit mask in two steps: parseMask turns the mask into a list of literals and places,
 * then FormatMaskText walks that list and takes one character of the text per place.
 */
#include "platform/locale/MaskText.h"

#include <QList>

namespace qv {
namespace {

bool isPlaceholder(QChar c) {
    return QStringLiteral("09#LlAaCc").contains(c);
}

struct MaskPart {
    QChar ch;
    bool literal;
};

QList<MaskPart> parseMask(const QString& mask) {
    QList<MaskPart> parts;
    // A Delphi-style mask may end in ";0;_" (save literals; blank char).
    QString body = mask;
    const int semi = body.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        body.truncate(semi);
    for (int i = 0; i < body.size(); ++i) {
        // The escaped character is a literal even if it is a placeholder letter. A backslash that
        // ends the mask has nothing to escape and stands for itself.
        if (body[i] == QLatin1Char('\\') && i + 1 < body.size()) {
            parts.append({body[++i], true});
        } else if (body[i] == QLatin1Char('>') || body[i] == QLatin1Char('<') ||
                   body[i] == QLatin1Char('!')) {
            continue;
        } else {
            parts.append({body[i], !isPlaceholder(body[i])});
        }
    }
    return parts;
}

} // namespace

QString FormatMaskText(const QString& mask, const QString& text) {
    const QList<MaskPart> parts = parseMask(mask);
    if (text.size() == parts.size()) {
        bool carriesLiterals = true;
        for (int i = 0; i < parts.size() && carriesLiterals; ++i)
            if (parts[i].literal && text[i] != parts[i].ch)
                carriesLiterals = false;
        if (carriesLiterals)
            return text;
    }
    int places = 0;
    for (const MaskPart& p : parts)
        places += p.literal ? 0 : 1;
    // For "00/00", "12/34" has already returned above, while "12345" has five characters for four
    // places and comes back unchanged.
    if (text.size() > places)
        return text;
    QString out;
    int next = 0;
    for (const MaskPart& p : parts) {
        // Places fill from the left: "123" in "00/00" gives "12/3" and a blank.
        if (p.literal)
            out += p.ch;
        else
            out += next < text.size() ? text[next++] : QLatin1Char(' ');
    }
    return out;
}

} // namespace qv
