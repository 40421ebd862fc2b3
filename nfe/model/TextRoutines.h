#pragma once

#include <QString>

namespace qv::nfe {

// Small text helpers of the document model (digits, padding, accents and
// XML escaping). They work on Unicode text; the accent table follows the
// Latin-1 code points.

// Only the decimal digits 0-9 of the text, in order.
QString OnlyDigits(const QString& text);

// True when the text is not empty and holds only the decimal digits 0-9.
bool IsAllDigits(const QString& text);

// The text filled on the left with `fill` up to `width` characters; a longer
// text is returned unchanged.
QString FillLeft(const QString& text, int width, QChar fill = QLatin1Char('0'));

// Accented Latin letters (code points 192-255) replaced by their plain
// letters; other characters are left as they are.
QString ReplaceAccentedLetters(const QString& text);

// Accents replaced, then every character outside backspace, line feed,
// carriage return and the printable ASCII range replaced by a blank.
QString RemoveAccentsToAscii(const QString& text);

// "&", "<", ">", double quote and apostrophe escaped as XML entities.
QString XmlEscape(const QString& text);

} // namespace qv::nfe
