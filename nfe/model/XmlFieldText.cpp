/*
 * Converts field content to XML text and back, and tests group names against lists.
 * PrepareFieldText runs its steps in a fixed order, since each works on the result of the one
 * before. XmlUnescape has two separate paths, one for CDATA and one that hands each "&" to
 * DecodeReference. The functions keep no state between calls.
 */
#include "nfe/model/XmlFieldText.h"

#include "nfe/model/TextRoutines.h"

#include <QStringList>

namespace qv::nfe {

bool TagInList(const QString& text, const QString& list) {
    // "|" + text contains "|" + entry: the text begins with the entry, or
    // holds it right after a "|" of its own. Walked in place: groups are
    // tested against the lists for every element written.
    const bool textHasBar = text.contains(QLatin1Char('|'));
    // An entry matches as a prefix, so "det" also matches "detPag". With the list "|b|", the text
    // "a|b" matches through its own bar.
    for (const QStringView entry : QStringView(list).tokenize(QLatin1Char('|'))) {
        if (entry.isEmpty())
            continue;
        if (text.startsWith(entry))
            return true;
        if (textHasBar && text.contains(QLatin1Char('|') + entry.toString()))
            return true;
    }
    return false;
}

QString PrepareFieldText(bool collapseBlanks, const QString& text, bool removeAccents,
                         bool replaceLineBreaks, const QString& lineBreak) {
    // Accents go first, while line feeds and carriage returns survive that step for the
    // replacement below. Escaping comes before the line breaks are replaced, so markup in
    // `lineBreak` is inserted as it stands.
    QString result = removeAccents ? RemoveAccentsToAscii(text) : text;
    result = XmlEscape(result);
    if (collapseBlanks) {
        // One pass only halves a run: four blanks become two, and the next pass makes them one.
        while (result.contains(QLatin1String("  ")))
            result.replace(QLatin1String("  "), QLatin1String(" "));
    }
    // A text of nothing but white space skips this step; otherwise a lone line break would become
    // `lineBreak` and survive the final trim.
    if (replaceLineBreaks && !result.trimmed().isEmpty()) {
        // The pair goes first so that it counts as one break; replacing "\r" alone would turn
        // "\r\n" into two.
        result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (lineBreak != QLatin1String("\n"))
            result.replace(QLatin1Char('\n'), lineBreak);
    }
    return result.trimmed();
}

namespace {

// Decodes the reference that starts at `pos` ("&..."); on success appends
// the character(s) to `out` and returns the length consumed, else 0.
int DecodeReference(const QString& text, int pos, QString& out) {
    static const struct {
        const char* name;
        char16_t ch;
    } kNamed[] = {
        {"&amp;", u'&'}, {"&lt;", u'<'}, {"&gt;", u'>'}, {"&quot;", u'"'}, {"&#39;", u'\''}};
    for (const auto& entity : kNamed) {
        const QLatin1String name(entity.name);
        if (QStringView(text).mid(pos).startsWith(name)) {
            out += QChar(entity.ch);
            return int(name.size());
        }
    }
    if (!QStringView(text).mid(pos).startsWith(QLatin1String("&#")))
        return 0;
    const int end = text.indexOf(QLatin1Char(';'), pos + 2);
    if (end < 0)
        return 0;
    const bool hex = pos + 2 < text.size() &&
                     (text[pos + 2] == QLatin1Char('x') || text[pos + 2] == QLatin1Char('X'));
    // For "&#x41;" at position 0 the digits start at 3 and end before the ";" at 5: "41" in base
    // 16 is "A", and 6 characters are consumed.
    const int digitsStart = pos + (hex ? 3 : 2);
    const QString digits = text.mid(digitsStart, end - digitsStart);
    bool ok = false;
    const uint code = digits.toUInt(&ok, hex ? 16 : 10);
    // Zero, the surrogate range and values above 0x10FFFF are no characters, so they take the
    // other branch: "&#0;" leaves "0".
    if (ok && !digits.isEmpty() && code > 0 && code <= 0x10FFFF &&
        !(code >= 0xD800 && code <= 0xDFFF)) {
        const char32_t cp = char32_t(code);
        // A code above 0xFFFF becomes two QChars, which is why the text is built from UCS-4.
        out += QString::fromUcs4(&cp, 1);
    } else {
        // A reference that does not convert leaves its inner text.
        out += digits;
    }
    return end + 1 - pos;
}

} // namespace

QString XmlUnescape(const QString& text) {
    static const QLatin1String kCdataStart("<![CDATA[");
    static const QLatin1String kCdataEnd("]]>");
    if (text.contains(kCdataStart)) {
        // Entities are not decoded on this path, because within CDATA "&lt;" is literal text.
        QString result = text;
        result.remove(result.indexOf(kCdataStart), kCdataStart.size());
        const int end = result.indexOf(kCdataEnd);
        if (end >= 0)
            result.remove(end, kCdataEnd.size());
        return result.trimmed();
    }
    QString result;
    result.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('&')) {
            const int used = DecodeReference(text, i, result);
            if (used > 0) {
                i += used;
                continue;
            }
        }
        // An "&" that starts no known reference is copied as an ordinary character, so "&nbsp;"
        // stays as it is.
        result += text[i];
        ++i;
    }
    return result.trimmed();
}

} // namespace qv::nfe
