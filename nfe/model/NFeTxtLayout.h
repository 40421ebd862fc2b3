#pragma once

#include <QString>

namespace qv::nfe {

// The TXT import layout of an NF-e layout version as one text, one record a
// line (each line upper-cased and ended by LF CR); empty for a version
// without a layout.
QString LayoutTxtText(const QString& version);

} // namespace qv::nfe
