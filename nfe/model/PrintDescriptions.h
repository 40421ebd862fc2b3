#pragma once

// Words the printouts show in place of some codes: the origin of a
// referenced process, the payment form and the card brand.

#include "nfe/model/DocumentFieldCodes.h"

#include <QString>

namespace qv::nfe {

QString IndProcToDescription(TqvIndProc value);
// The free text xPag replaces the description of payment form "99" (Outro)
// when it is not empty; it is ignored for every other form.
QString TPagToDescription(TqvTPag value, const QString& xPag);
QString TBandToDescription(TqvTBand value);

} // namespace qv::nfe
