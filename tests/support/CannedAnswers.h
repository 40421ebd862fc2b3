#pragma once

#include <QString>

namespace qv::test {

// The text of a canned answer of the tax authority: a file of the answer
// corpus (tests/nfe/services/answers), read as UTF-8. Empty when missing.
QString CannedAnswer(const QString& fileName);

// The path of a file of that corpus.
QString CannedAnswerPath(const QString& fileName);

} // namespace qv::test
