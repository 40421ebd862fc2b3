#pragma once
#include <QString>

namespace qv {

// Places the characters of `text` into the placeholders of an edit mask
// (0, 9, #, L, l, A, a, C, c; "\" makes the next character literal),
// copying the mask's other characters. Text that already carries the mask's
// separators is returned as it stands; text with more characters than the
// mask has places is returned unmasked rather than cut. Missing characters
// are left blank.
QString FormatMaskText(const QString& mask, const QString& text);

} // namespace qv
