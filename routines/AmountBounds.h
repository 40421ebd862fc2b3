#pragma once
#include <QString>

namespace qv {

// The largest amount a money field takes: 999.999.999,99. The money columns
// would hold more, but the screens, the printouts and the amount in words
// are laid out for it, and a figure past it is a slip of the keyboard.
inline constexpr double kMaxAmount = 999999999.99;

// An amount typed into a money field, read as ParseAmountText reads it and
// rounded to centavos, with the refusal that names the field when it is not
// an amount above zero and at most kMaxAmount:
//   "Preencha o campo Valor R$"                    nothing typed
//   "Valor R$ inválido: 'abc'"                     no number
//   "Valor R$ deve ser maior que zero"             zero or less
//   "Valor R$ não pode passar de 999.999.999,99"   too large
// A credit or a debit is told by its kind, never by the sign of its amount.
struct TypedAmount {
    double value = 0.0;
    QString refusal; // empty when the amount is accepted

    bool accepted() const { return refusal.isEmpty(); }
};
TypedAmount PositiveAmount(const QString& field, const QString& text);

// The refusal of an amount already read, when it is not above zero or is
// above kMaxAmount (the last two texts above); empty when it passes.
QString PositiveAmountRefusal(const QString& field, double value);

// The refusal of an amount that may be zero (a freight, a discount, a tax)
// when it is below zero or above kMaxAmount, naming its field first
// ("Vlr. Total: valor inválido, informe de 0,00 até 999.999.999,99");
// empty when it passes.
QString AmountRefusal(const QString& field, double value);

} // namespace qv
