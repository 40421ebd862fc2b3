#pragma once
#include <QChar>
#include <QString>

namespace qv {

// The person type `tipo` of a client from its CPF/CNPJ text: 'J' (company)
// when the document has 14 digits or more, else 'F' (person). Only the
// digits count, so a CPF typed with its dots and hyphen is a person. The
// client registry and the client import decide it here.
QChar ClientTypeOf(const QString& document);

} // namespace qv
