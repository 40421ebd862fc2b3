#pragma once

#include <QList>
#include <QString>

namespace qv::nfe {

// Validation of Brazilian tax numbers and product codes. Each routine returns
// an empty text when the number is valid and a message otherwise.
// Punctuation (".", "-", "/" and blanks) is ignored; any other non-digit
// makes the number invalid.

QString ValidateCnpj(const QString& text);
QString ValidateCpf(const QString& text);

// State registration (inscrição estadual) by the rules of the state given by
// its letters. "ISENTO" is accepted for every state.
QString ValidateStateRegistration(const QString& text, const QString& uf);

// GTIN-8, GTIN-12, GTIN-13 or GTIN-14 with its check digit.
QString ValidateGtin(const QString& text);

// Modulo-11 check digit of the digits, weights running from minWeight at the
// rightmost digit up to maxWeight and starting over: 11 - (sum mod 11), or 0
// when the remainder is 0 or 1.
int Modulo11Digit(const QString& digits, int minWeight = 2, int maxWeight = 9);

// Sum of digit[i] * weights[i] over the first weights.size() digits.
int WeightedSum(const QString& digits, const QList<int>& weights);

} // namespace qv::nfe
