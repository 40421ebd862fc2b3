#pragma once

#include <QString>

namespace qv {

// Copy of `text`, same length, with the accented Portuguese letters
// àâêôûãõáéíóúçü and ÀÂÊÔÛÃÕÁÉÍÓÚÇÜ replaced by their plain letters. Other
// characters (è, ì, ò, ù, î, ë, È, Î, ...) are kept as they are.
QString RemoveAccents(const QString& text);

// 1-based position of the first occurrence of `substring` in `text` that
// begins at or after `start` (also 1-based); 0 when there is none, when
// `start` is past the last position where the substring could begin, or
// when `substring` is empty. A `start` below 1 searches from the beginning.
// The comparison is exact (case-sensitive).
int PosFrom(const QString& substring, const QString& text, int start);

// 1-based position of the last occurrence of the one character `character`
// in `text`; 0 when it does not occur, when the text is empty, or when
// `character` is not exactly one character long. Used to find the last "/"
// of a document number.
int LastCharPos(const QString& character, const QString& text);

// `text` followed by blanks up to `width` characters, or its first `width`
// characters when it is longer (fixed-width text files).
QString PadText(const QString& text, int width);

// `text` in the Windows code page 1252 that the shop's other programs read:
// one byte per character; a character the code page has no place for is
// written as "?".
QByteArray ToCp1252(const QString& text);

// What a message shows of a text it quotes: at most `characters`
// characters (a character beyond the Basic Multilingual Plane counts as one
// and is never split), "…" after a cut, and every control character shown as
// "?", so that a long or hostile value neither floods the message nor drives
// the terminal that prints it.
QString TextExcerpt(const QString& text, int characters = 30);

// The first character of `text` that an NF-e text does not take (its texts
// hold the printable characters of Latin-1: no control character of C0 or
// C1, nothing past U+00FF), as "U+0009"; empty when there is none. A C1
// control (U+0080 to U+009F) most often is a UTF-8 byte read as Latin-1.
QString NfeRefusedCharacter(const QString& text);

} // namespace qv
