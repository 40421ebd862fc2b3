#pragma once

// Display texts of the DANFE for the vehicle, weapon and freight data: the
// code, a hyphen (or " - ") and an upper-case description. Codes outside a
// table give the fallback text of each routine; none raises.

#include "nfe/model/NFeCodes.h"

#include <QString>

namespace qv::nfe {

// Vehicle restriction; unknown: the code followed directly by "NÃO DEFINIDO".
QString TpRestToDescription(int code);
// Colour (text taken as a number, 0 when it is none); unknown: the text
// followed directly by "NÃO DEFINIDA".
QString CorToDescription(const QString& code);
QString CondVeicToDescription(TqvCondVeic value);
// Chassis condition, "R" or "N" exactly; anything else "NÃO DEFINIDA".
QString VinToDescription(const QString& code);
// Vehicle species; unknown: the code followed directly by "NÃO DEFINIDA".
QString EspVeicToDescription(int code);
// Vehicle type; unknown: the code followed directly by "NÃO DEFINIDO".
QString TpVeicToDescription(int code);
// Fuel (text taken as a number, 0 when it is none); unknown: the text
// followed directly by "NÃO DEFINIDO".
QString TpCombToDescription(const QString& code);
QString TpOpToDescription(TqvTpOp value);
QString TpArmaToDescription(TqvTpArma value);
// Freight modality as printed for the layout version: layout 4.00 has its
// own texts for the first two modalities.
QString ModFreteToDescription(TqvModFrete value, TqvVersaoDF version);

} // namespace qv::nfe
