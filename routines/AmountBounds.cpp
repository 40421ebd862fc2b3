#include "routines/AmountBounds.h"
#include "platform/core/ConversionError.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountText.h"

namespace qv {

TypedAmount PositiveAmount(const QString& field, const QString& text) {
    TypedAmount a;
    if (text.trimmed().isEmpty()) {
        a.refusal = QStringLiteral("Preencha o campo %1").arg(field);
        return a;
    }
    try {
        a.value = RoundHalfAway(ParseAmountText(text), 2);
    } catch (const ConversionError&) {
        a.refusal = QStringLiteral("%1 inválido: '%2'").arg(field, text.trimmed());
        return a;
    }
    a.refusal = PositiveAmountRefusal(field, a.value);
    return a;
}

QString PositiveAmountRefusal(const QString& field, double value) {
    if (!(value > 0))
        return QStringLiteral("%1 deve ser maior que zero").arg(field);
    if (value > kMaxAmount)
        return QStringLiteral("%1 não pode passar de %2").arg(field, FormatMoney(kMaxAmount));
    return QString();
}

QString AmountRefusal(const QString& field, double value) {
    if (value >= 0.0 && value <= kMaxAmount)
        return QString();
    return field + QStringLiteral(": valor inválido, informe de 0,00 até ") +
           FormatMoney(kMaxAmount);
}

} // namespace qv
