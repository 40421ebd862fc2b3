#pragma once

#include <QString>

namespace qv::nfe {

// The document inside a distributed docZip: the Base64 content decoded,
// inflated as gzip when it begins with the gzip signature (1F 8B 08) and as
// a zlib stream otherwise, and read as UTF-8 once. Throws qv::AppError when
// the content is not Base64 (line breaks and blanks aside) or does not
// inflate.
QString DecodeDocZip(const QString& content);

} // namespace qv::nfe
