/*
 * Builds strings character by character for the fields, keys and XML of the notes. The accent
 * routines form a chain: RemoveAccentsToAscii first runs ReplaceAccentedLetters and then blanks
 * what is still outside its permitted set. Nothing is shared but a constant table, and the input
 * text is left unchanged.
 */
#include "nfe/model/TextRoutines.h"

namespace qv::nfe {

QString OnlyDigits(const QString& text) {
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text) {
        // Compared with the ASCII bounds, so digits of other scripts, which QChar::isDigit would
        // accept, are dropped.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

bool IsAllDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString FillLeft(const QString& text, int width, QChar fill) {
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), fill) + text;
}

namespace {

// Plain letter for each Latin-1 code point from 192 to 255.
const char kAccentTable[] = "AAAAAAACEEEEIIII"  // 192-207
                            "DNOOOOOx0UUUUYbB"  // 208-223
                            "aaaaaaaceeeeiiii"  // 224-239
                            "onooooo/0uuuuyby"; // 240-255

} // namespace

QString ReplaceAccentedLetters(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        // The range test keeps the index within the 64 letters of the table: "ç" is 231, index 39,
        // which gives "c".
        if (u >= 192 && u <= 255)
            c = QLatin1Char(kAccentTable[u - 192]);
    }
    return result;
}

QString RemoveAccentsToAscii(const QString& text) {
    QString result = ReplaceAccentedLetters(text);
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        if (u == 8 || u == 10 || u == 13 || (u >= 32 && u <= 126))
            continue;
        // Replaced rather than removed, so the length stays the same; a tab becomes one blank and
        // a character stored as a surrogate pair becomes two.
        c = QLatin1Char(' ');
    }
    return result;
}

QString XmlEscape(const QString& text) {
    QString result;
    result.reserve(text.size() + 16);
    // Each source character is looked at once, so the "&" of an entity just written is not escaped
    // again. Text that is already escaped is escaped a second time: "&amp;" becomes "&amp;amp;".
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            result += QLatin1String("&amp;");
            break;
        case u'<':
            result += QLatin1String("&lt;");
            break;
        case u'>':
            result += QLatin1String("&gt;");
            break;
        case u'"':
            result += QLatin1String("&quot;");
            break;
        case u'\'':
            result += QLatin1String("&#39;");
            break;
        default:
            result += c;
        }
    }
    return result;
}

} // namespace qv::nfe
