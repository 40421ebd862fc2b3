#pragma once

#include <QString>

namespace qv::nfe {

// Brazilian states: two-letter abbreviation <-> IBGE state code.

// IBGE code of the abbreviation (exact, upper case); -1 when unknown.
int UFToCUF(const QString& uf);

// Abbreviation of the IBGE code; empty when unknown.
QString CUFToUF(int cuf);

} // namespace qv::nfe
