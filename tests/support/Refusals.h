#pragma once

#include "platform/core/ConversionError.h"

#include <QString>
#include <functional>

namespace qv::test {

// The message of the ConversionError `step` throws, as the window would show
// it; "(no refusal)" when the step goes through.
inline QString conversionRefusal(const std::function<void()>& step) {
    try {
        step();
    } catch (const ConversionError& e) {
        return e.message();
    }
    return QStringLiteral("(no refusal)");
}

// The message of any refusal `step` throws as one of the program's own
// errors (a conversion, a bound, a missing field); "(no refusal)" when the
// step goes through.
inline QString refusalOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const AppError& e) {
        return e.message();
    }
    return QStringLiteral("(no refusal)");
}

// What a clerk may type into a money field that takes an amount above zero
// ("Valor R$" of a title), with the refusal that names the field.
struct TypedRefusal {
    const char* typed;
    const char* refusal;
};
inline constexpr TypedRefusal kRefusedAmounts[] = {
    {"-50,00", "Valor R$ deve ser maior que zero"},
    {"0,00", "Valor R$ deve ser maior que zero"},
    {"1.000.000.000,00", "Valor R$ não pode passar de 999.999.999,99"},
    {"1O0,00", "Valor R$: '1O0,00' não é um número válido (use o formato 1.234,56)"},
};

// What a clerk may type into a quantity field ("Qtd", "QTD") that every
// one of them refuses, with the refusal after the field's caption:
// quantityRefusal(field, case) is the message.
inline constexpr TypedRefusal kRefusedQuantities[] = {
    {"-1", " inválida: informe um número maior que zero e até 999.999"},
    {"0", " inválida: informe um número maior que zero e até 999.999"},
    {"-0,5", " inválida: informe um número maior que zero e até 999.999"},
    {"1.000.000", " inválida: informe um número maior que zero e até 999.999"},
    {"1O", ": '1O' não é um número válido (use o formato 1.234,56)"},
};
inline QString quantityRefusal(const QString& field, const TypedRefusal& refused) {
    return field + QString::fromUtf8(refused.refusal);
}

} // namespace qv::test
