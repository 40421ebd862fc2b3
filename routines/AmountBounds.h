#pragma once
#include <QString>
#include <optional>

namespace qv {

// The largest amount a money field takes: 999.999.999,99. The money columns
// would hold more, but the screens, the printouts and the amount in words
// are laid out for it, and a figure past it is a slip of the keyboard.
inline constexpr double kMaxAmount = 999999999.99;

// The largest quantity of goods a field or a file takes: 999.999. Anything
// above is a slip of the keyboard, not a shop's movement.
inline constexpr double kMaxQuantity = 999999.0;

// The number a text written the shop's way stands for: an optional sign,
// the whole part in plain digits or grouped in threes by the thousands
// point ("1.000.000"), and an optional decimal comma with its decimals
// ("1.234,56", ",5", "12,"); blanks around it and a leading "R$" are
// allowed. The value is ParseAmountText's of that text. Anything else is no
// number: a letter among the digits ("1O0,00", "12a5"), points that do not
// group thousands ("1.2.3", "12.50"), a second comma, no digit at all.
std::optional<double> BrazilianNumber(const QString& text);

// An amount or quantity a clerk typed into the field named `field` (its
// caption, "Valor R$"), read by BrazilianNumber. A text that is no number
// throws the ConversionError that names the field and quotes the start of
// what was typed; an empty text is "Preencha o campo <field>". Every window
// reads its amounts and quantities through these, so a malformed one is
// refused before anything is written, and the field keeps what was typed.
double ReadTypedNumber(const QString& field, const QString& text);
// The same with an empty (or blank) text read as 0.
double ReadTypedNumberOr0(const QString& field, const QString& text);
// The message ReadTypedNumber throws for the text; empty when it reads.
QString TypedNumberRefusal(const QString& field, const QString& text);

// A money field's text (reais and centavos), read as ReadTypedNumber reads
// it and refused, naming the field, when it holds more than two decimals:
// "12,345" is no amount ("Valor R$: '12,345' tem mais de duas casas
// decimais (use o formato 1.234,56)"), and rounding it would drop what the
// clerk meant (12.345,00, a point typed for a comma). Every money field of
// the title windows is read here; quantities and rates keep
// ReadTypedNumber.
double ReadTypedAmount(const QString& field, const QString& text);
// The same with an empty (or blank) text read as 0.
double ReadTypedAmountOr0(const QString& field, const QString& text);
// The message ReadTypedAmount throws for the text; empty when it reads.
QString TypedAmountRefusal(const QString& field, const QString& text);

// A money field that holds no negative amount (a price, a discount, a
// payment, a salary), read as ReadTypedAmount reads it and refused, naming
// the field, when it is below zero or above kMaxAmount (AmountRefusal). The
// exit of such a field and the save that stores it both read it here, so
// the save stores exactly the amount the exit accepted.
double ReadTypedMoney(const QString& field, const QString& text);
// The same with an empty (or blank) text read as 0.
double ReadTypedMoneyOr0(const QString& field, const QString& text);
// The message ReadTypedMoney throws for the text; empty when it reads.
QString TypedMoneyRefusal(const QString& field, const QString& text);

// A money field that may hold an amount below zero (an account's opening
// balance, which an overdrawn account carries): read as ReadTypedAmount
// reads it and refused, naming the field, when it is past kMaxAmount either
// way ("Anterior R$: valor inválido, informe de -999.999.999,99 até
// 999.999.999,99").
double ReadTypedBalance(const QString& field, const QString& text);
// The same with an empty (or blank) text read as 0.
double ReadTypedBalanceOr0(const QString& field, const QString& text);
// The message ReadTypedBalance throws for the text; empty when it reads.
QString TypedBalanceRefusal(const QString& field, const QString& text);

// What a settlement's paid field holds: the amount as typed, zero or below
// for nothing paid (the settlement's own refusal, not the reading's), and
// past 999.999.999,99 either way refused as ReadTypedMoney refuses it.
double ReadTypedPaid(const QString& field, const QString& text);
// The same with an empty (or blank) text read as 0.
double ReadTypedPaidOr0(const QString& field, const QString& text);

// An amount typed into a money field, read by ReadTypedAmount, with the refusal that names the
// field when it is not an amount above zero and at most kMaxAmount:
//   "Preencha o campo Valor R$"                    nothing typed
//   "Valor R$: 'abc' não é um número válido ..."   no number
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

// The refusal of a rate typed as a percentage (interest, fine) when it is
// below zero or above 100, naming its field first ("Taxa de Juros:
// percentual inválido, informe de 0,00 até 100,00"); empty when it passes.
QString PercentRefusal(const QString& field, double value);

// A rate typed as a percentage into the field named `field`: an empty text
// reads as 0, a text that is no number is refused as ReadTypedNumber does,
// a number outside 0 to 100 by PercentRefusal.
TypedAmount TypedPercent(const QString& field, const QString& text);

// What a step refuses of the texts a window typed: the caption of the field
// (the window puts the clerk back on it) and the message, which names it.
// Empty when everything reads.
struct FieldRefusal {
    QString field;
    QString message;

    explicit operator bool() const { return !message.isEmpty(); }
};

// The refusal of a quantity of goods that is not above zero or is above
// kMaxQuantity, naming its field ("Quantidade inválida: informe um número
// maior que zero e até 999.999" for the field "Quantidade"); empty when it
// passes.
QString QuantityRefusal(const QString& field, double value);

// A quantity of goods a clerk typed into the field named `field` (its
// caption, "Qtd"): read as ReadTypedNumber reads it and refused, naming the
// field, when QuantityRefusal refuses it. A quantity below zero would turn a
// sale into a return and an entry into an exit with no word, so every
// quantity field reads here, on its exit and on the save that stores it.
double ReadTypedQuantity(const QString& field, const QString& text);
// The message ReadTypedQuantity throws for the text; empty when it reads.
QString TypedQuantityRefusal(const QString& field, const QString& text);

// A count of whole things (a note's volumes) typed into the field named
// `field`: a quantity as ReadTypedQuantity reads it ("1.000" is a
// thousand), refused naming the field when it has a fraction
// ("Quantidade: '1,5' não é um número inteiro").
int ReadTypedCount(const QString& field, const QString& text);
// The message ReadTypedCount throws for the text; empty when it reads.
QString TypedCountRefusal(const QString& field, const QString& text);

// The largest weight a note declares, in kilograms: twelve whole digits and
// three decimals are all its layout holds.
inline constexpr double kMaxWeight = 999999999999.999;

// A weight in kilograms typed into the field named `field` ("Peso Bruto"):
// empty or 0 is no weight declared (the note's window starts at 0);
// anything else is a number above zero with at most three decimals and at
// most kMaxWeight, refused naming the field:
//   "Peso Bruto: 'abc' não é um número válido (use o formato 1.234,56)"
//   "Peso Bruto: '1,2345' tem mais de três casas decimais (use o formato 1.234,567)"
//   "Peso Bruto inválido: informe um peso maior que zero e até 999.999.999.999,999 kg"
double ReadTypedWeightOr0(const QString& field, const QString& text);
// The message ReadTypedWeightOr0 throws for the text; empty when it reads.
QString TypedWeightRefusal(const QString& field, const QString& text);

} // namespace qv
