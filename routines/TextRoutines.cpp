/*
 * Stateless helpers that search, pad, encode and quote text. The position functions count from 1,
 * so Qt's -1 for "not found" becomes 0 by adding 1. TextExcerpt and NfeRefusedCharacter widen the
 * text to UCS-4 first and so see a surrogate pair as one character; the others work on UTF-16
 * units.
 */
#include "routines/TextRoutines.h"
#include <QList>

namespace qv {

QString RemoveAccents(const QString& text) {
    static const QString accented = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ");
    // An index found in accented is used here unchecked, so both strings must keep the same length
    // and order: "ç" and "c" both stand at index 12.
    static const QString plain = QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCU");

    QString result = text;
    for (QChar& c : result) {
        const qsizetype index = accented.indexOf(c);
        if (index >= 0)
            c = plain.at(index);
    }
    return result;
}

int PosFrom(const QString& substring, const QString& text, int start) {
    if (substring.isEmpty())
        return 0;
    const qsizetype from = start < 1 ? 0 : start - 1;
    // Sizes are signed, so a substring longer than the text makes the limit negative and returns
    // 0.
    if (from > text.size() - substring.size())
        return 0;
    return static_cast<int>(text.indexOf(substring, from, Qt::CaseSensitive) + 1);
}

int LastCharPos(const QString& character, const QString& text) {
    if (character.size() != 1)
        return 0;
    return static_cast<int>(text.lastIndexOf(character.at(0)) + 1);
}

QString PadText(const QString& text, int width) {
    if (width <= 0)
        return QString();
    if (text.size() >= width)
        return text.left(width);
    return text + QString(width - text.size(), QLatin1Char(' '));
}

QByteArray ToCp1252(const QString& text) {
    // 0x80..0x9F: the places where the code page differs from Latin-1
    // (0x81, 0x8D, 0x8F, 0x90 and 0x9D are unassigned).
    static const char16_t high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Outside 0x80 to 0x9F the code page agrees with Latin-1, so the code unit is already the
        // byte.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        char byte = '?';
        // The index gives the byte: U+20AC at 0 becomes 0x80, U+2122 at 25 becomes 0x99. Zero
        // marks an unassigned place.
        for (int i = 0; i < 32; ++i)
            if (high[i] != 0 && high[i] == u)
                byte = static_cast<char>(0x80 + i);
        out.append(byte);
    }
    return out;
}

QString TextExcerpt(const QString& text, int characters) {
    QString shown;
    int taken = 0;
    for (const char32_t c : text.toUcs4()) {
        // Tested before a character is added, so a text of exactly the allowed length gets no
        // ellipsis.
        if (taken == characters)
            return shown + QChar(0x2026);
        // Format characters include invisible marks that change text direction; a lone surrogate
        // is no character by itself.
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || QChar::isSurrogate(c) ||
                             QChar::category(c) == QChar::Other_Format;
        shown += control ? QString(QLatin1Char('?')) : QString::fromUcs4(&c, 1);
        ++taken;
    }
    return shown;
}

QString NfeRefusedCharacter(const QString& text) {
    for (const char32_t c : text.toUcs4())
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0xFF)
            return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    return QString();
}

} // namespace qv
