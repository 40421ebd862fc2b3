#pragma once

#include <QString>

namespace qv::nfe {

// The most one distributed document may inflate to: far above any real
// note or event, far below what would strain the shop's machine.
inline constexpr qsizetype kMaxDocZipBytes = 10 * 1024 * 1024;
// The most all the documents of one answer may inflate to together: an
// answer holds at most 50 documents, and a batch of documents each just
// under the bound above would cost minutes of reading and saving.
inline constexpr qsizetype kMaxDistributionBytes = 50 * 1024 * 1024;

// The document inside a distributed docZip: the Base64 content decoded,
// inflated as gzip when it begins with the gzip signature (1F 8B 08) and as
// a zlib stream otherwise, and read as UTF-8 once. Throws qv::AppError when
// the content is not Base64 (line breaks and blanks aside) or does not
// inflate, or when it would inflate to more than kMaxDocZipBytes
// ("Documento compactado excede o tamanho máximo") or to more than
// `answerBytesLeft`, what the answer's earlier documents left of
// kMaxDistributionBytes ("Os documentos compactados da resposta excedem o
// tamanho máximo"); inflation stops there. The bytes inflated are taken
// from `answerBytesLeft`.
QString DecodeDocZip(const QString& content, qsizetype& answerBytesLeft);

} // namespace qv::nfe
