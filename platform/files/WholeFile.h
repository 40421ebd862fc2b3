#pragma once
#include <QByteArray>
#include <QString>

namespace qv {

// Writes a whole file through a temporary file renamed into place, so that
// a failure leaves the old file whole. With `ownerOnly` the file is readable
// and writable by its owner alone (a file that keeps secrets) from its first
// byte on, whatever mode an older file had. Throws qv::AppError on failure.
void WriteWholeFile(const QString& fileName, const QByteArray& bytes, bool ownerOnly = false);

} // namespace qv
