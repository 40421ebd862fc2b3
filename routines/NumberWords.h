#pragma once

#include <QString>
#include <cstdint>

namespace qv {

// Whole number in Portuguese words, as printed on receipts, cheques and
// payment slips. The pieces are joined as they come, so the text may hold
// doubled blanks and end in a blank ("um mil " for 1000, "vinte " for 20);
// callers print it unchanged. 0 gives the empty text.
QString NumeroExtenso(std::uint32_t n);

// Amount in Portuguese words: the whole reais followed by " real"/" reais",
// then " e " and the centavos followed by " centavo"/" centavos"
// (21.30 gives "vinte e um reais e trinta  centavos").
//
// The amount is first rounded to whole centavos, half to even, on its
// shortest decimal form (the value as it was typed or stored): 1.01 gives
// one centavo, 0.125 twelve and 0.135 fourteen. Centavos that round to 100
// carry into the reais (0.995 gives "um real"), and centavos that round to
// 0 are left out, so the text never reads "cem centavos" or "e  centavos".
//
// Valid range 0.01 to 4294967295.99 inclusive. Outside it (zero, negatives,
// NaN included) throws qv::RangeError with the message
// "<amount> Valor fora da faixa 0,01..4294967295,99", the numbers in the
// general format (up to 15 significant digits, decimal comma).
QString ValorExtenso(double amount);

} // namespace qv
