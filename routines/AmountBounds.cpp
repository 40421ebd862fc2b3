/*
 * Turns text typed by a clerk into numbers and decides whether each kind of field accepts them.
 * BrazilianNumber does the parsing, and the other readers reach it through ReadTypedNumber. The
 * refusal functions build on one another, from "is it a number" through the decimals allowed to
 * the range, and return an empty string when the text passes. The throwing readers call the
 * matching refusal first, then read the text again for its value, so a field's check and its
 * reading cannot disagree. Nothing is stored between calls, but the separators come from the
 * current RegionalSettings.
 */
#include "routines/AmountBounds.h"
#include "platform/core/ConversionError.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"
#include "routines/AmountText.h"
#include "routines/TextRoutines.h"

#include <QStringList>
#include <cmath>

namespace qv {

namespace {

// True for an empty text too, which is what lets ",5" and "12," through. BrazilianNumber rejects
// separately the case where both parts are empty. Comparing with '0' to '9' keeps out the other
// Unicode digits that QChar::isDigit would accept.
bool allDigits(QStringView text) {
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool isSign(QStringView text) {
    return text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'));
}

// The whole part without its thousands points when it is plain digits or
// groups of three after a first group of one to three; nothing otherwise.
std::optional<QString> wholeDigits(const QString& whole, QChar thousands) {
    if (!whole.contains(thousands))
        return allDigits(whole) ? std::optional<QString>(whole) : std::nullopt;
    const QStringList groups = whole.split(thousands);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QString& g = groups[i];
        // "1.000.000" splits into "1", "000" and "000" and passes. ".500" fails because its first
        // group is empty, and "1234.567" because its first group has four digits.
        const bool sized = i == 0 ? (g.size() >= 1 && g.size() <= 3) : g.size() == 3;
        if (!sized || !allDigits(g))
            return std::nullopt;
    }
    return groups.join(QString());
}

} // namespace

std::optional<double> BrazilianNumber(const QString& text) {
    const RegionalSettings& settings = RegionalSettings::current();
    QString rest = text.trimmed();
    QString sign;
    // Run before and after the currency mark, so both "-R$ 5" and "R$ -5" read as -5. Once a sign
    // is held a second one stays in the text, and the digit check then refuses it, as in "-R$ -5"
    // or "--5".
    const auto takeSign = [&] {
        if (sign.isEmpty() && isSign(rest)) {
            sign = rest.left(1);
            rest = rest.mid(1).trimmed();
        }
    };
    takeSign();
    if (rest.startsWith(QLatin1String("R$")))
        rest = rest.mid(2).trimmed();
    takeSign();

    // The split is at the first decimal separator. A second one, or a thousands point among the
    // decimals, lands in the fraction and fails its digit check.
    const qsizetype separator = rest.indexOf(settings.decimalSeparator);
    const QString fraction = separator < 0 ? QString() : rest.mid(separator + 1);
    const std::optional<QString> whole =
        wholeDigits(separator < 0 ? rest : rest.left(separator), settings.thousandSeparator);
    if (!whole || !allDigits(fraction) || (whole->isEmpty() && fraction.isEmpty()))
        return std::nullopt;
    try {
        // The text is rebuilt without blanks, currency mark or thousands points: "- R$ 1.234,5"
        // becomes "-1234,5". The separator is added even when no decimals were typed.
        return ParseAmountText(sign + *whole + settings.decimalSeparator + fraction,
                               settings.decimalSeparator);
    } catch (const ConversionError&) {
        return std::nullopt; // too many digits for a number
    }
}

QString TypedNumberRefusal(const QString& field, const QString& text) {
    // Blank text is tested first because BrazilianNumber also returns nothing for it, and the
    // clerk would otherwise be told that an empty field is not a number.
    if (text.trimmed().isEmpty())
        return QStringLiteral("Preencha o campo %1").arg(field);
    if (BrazilianNumber(text))
        return QString();
    return ConversionError::notANumberIn(field, TextExcerpt(text.trimmed())).message();
}

double ReadTypedNumber(const QString& field, const QString& text) {
    if (const std::optional<double> value = BrazilianNumber(text))
        return *value;
    throw ConversionError(TypedNumberRefusal(field, text));
}

double ReadTypedNumberOr0(const QString& field, const QString& text) {
    return text.trimmed().isEmpty() ? 0.0 : ReadTypedNumber(field, text);
}

QString TypedAmountRefusal(const QString& field, const QString& text) {
    if (QString refusal = TypedNumberRefusal(field, text); !refusal.isEmpty())
        return refusal;
    // The number read, its decimals are what follows the decimal comma.
    const QString typed = text.trimmed();
    // Counts the characters after the separator: "12,345" has size 6 and separator at 2, so 6 - 2
    // - 1 = 3 and it is refused. The number check above has already ensured that these are all
    // digits, and trimming keeps trailing blanks out of the count.
    const qsizetype separator = typed.indexOf(RegionalSettings::current().decimalSeparator);
    if (separator < 0 || typed.size() - separator - 1 <= 2)
        return QString();
    return QStringLiteral("%1: '%2' tem mais de duas casas decimais (use o formato 1.234,56)")
        .arg(field, TextExcerpt(typed));
}

double ReadTypedAmount(const QString& field, const QString& text) {
    if (QString refusal = TypedAmountRefusal(field, text); !refusal.isEmpty())
        throw ConversionError(refusal);
    return ReadTypedNumber(field, text);
}

double ReadTypedAmountOr0(const QString& field, const QString& text) {
    return text.trimmed().isEmpty() ? 0.0 : ReadTypedAmount(field, text);
}

QString TypedMoneyRefusal(const QString& field, const QString& text) {
    if (QString refusal = TypedAmountRefusal(field, text); !refusal.isEmpty())
        return refusal;
    // Reading again cannot throw at this point, because TypedAmountRefusal has just accepted the
    // same text.
    return AmountRefusal(field, ReadTypedNumber(field, text));
}

double ReadTypedMoney(const QString& field, const QString& text) {
    if (QString refusal = TypedMoneyRefusal(field, text); !refusal.isEmpty())
        throw ConversionError(refusal);
    return ReadTypedNumber(field, text);
}

double ReadTypedMoneyOr0(const QString& field, const QString& text) {
    return text.trimmed().isEmpty() ? 0.0 : ReadTypedMoney(field, text);
}

QString TypedBalanceRefusal(const QString& field, const QString& text) {
    if (QString refusal = TypedAmountRefusal(field, text); !refusal.isEmpty())
        return refusal;
    if (std::abs(ReadTypedNumber(field, text)) <= kMaxAmount)
        return QString();
    return field + QStringLiteral(": valor inválido, informe de ") + FormatMoney(-kMaxAmount) +
           QStringLiteral(" até ") + FormatMoney(kMaxAmount);
}

double ReadTypedBalance(const QString& field, const QString& text) {
    if (QString refusal = TypedBalanceRefusal(field, text); !refusal.isEmpty())
        throw ConversionError(refusal);
    return ReadTypedNumber(field, text);
}

double ReadTypedBalanceOr0(const QString& field, const QString& text) {
    return text.trimmed().isEmpty() ? 0.0 : ReadTypedBalance(field, text);
}

double ReadTypedPaid(const QString& field, const QString& text) {
    if (TypedBalanceRefusal(field, text).isEmpty())
        return ReadTypedNumber(field, text);
    throw ConversionError(TypedMoneyRefusal(field, text));
}

double ReadTypedPaidOr0(const QString& field, const QString& text) {
    return text.trimmed().isEmpty() ? 0.0 : ReadTypedPaid(field, text);
}

// Returns the refusal instead of throwing. When the text cannot be read the value stays 0.0, but
// an amount refused for its range keeps the number read, so callers must test accepted() before
// using it.
TypedAmount PositiveAmount(const QString& field, const QString& text) {
    TypedAmount a;
    try {
        a.value = RoundHalfAway(ReadTypedAmount(field, text), 2);
    } catch (const ConversionError& e) {
        a.refusal = e.message();
        return a;
    }
    a.refusal = PositiveAmountRefusal(field, a.value);
    return a;
}

QString PositiveAmountRefusal(const QString& field, double value) {
    // Written as a negation so that a NaN, for which every comparison is false, is refused as
    // well.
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

QString PercentRefusal(const QString& field, double value) {
    if (value >= 0.0 && value <= 100.0)
        return QString();
    return field + QStringLiteral(": percentual inválido, informe de 0,00 até ") +
           FormatMoney(100.0);
}

// Decimals are not limited here: "2,375" is accepted, while "100,01" reads as a number and is then
// refused by the range.
TypedAmount TypedPercent(const QString& field, const QString& text) {
    TypedAmount a;
    try {
        a.value = ReadTypedNumberOr0(field, text);
    } catch (const ConversionError& e) {
        a.refusal = e.message();
        return a;
    }
    a.refusal = PercentRefusal(field, a.value);
    return a;
}

QString QuantityRefusal(const QString& field, double value) {
    if (value > 0.0 && value <= kMaxQuantity)
        return QString();
    return QStringLiteral("%1 inválida: informe um número maior que zero e até %2")
        .arg(field, FormatFloat(QStringLiteral("#,##0"), kMaxQuantity));
}

QString TypedQuantityRefusal(const QString& field, const QString& text) {
    if (QString refusal = TypedNumberRefusal(field, text); !refusal.isEmpty())
        return refusal;
    return QuantityRefusal(field, ReadTypedNumber(field, text));
}

double ReadTypedQuantity(const QString& field, const QString& text) {
    if (QString refusal = TypedQuantityRefusal(field, text); !refusal.isEmpty())
        throw ConversionError(refusal);
    return ReadTypedNumber(field, text);
}

QString TypedCountRefusal(const QString& field, const QString& text) {
    if (QString refusal = TypedQuantityRefusal(field, text); !refusal.isEmpty())
        return refusal;
    const double value = ReadTypedNumber(field, text);
    // The range was checked first, so "1,5" reaches this test and fails because its floor is 1,
    // while "2,00" passes as 2.
    if (value == std::floor(value))
        return QString();
    return QStringLiteral("%1: '%2' não é um número inteiro")
        .arg(field, TextExcerpt(text.trimmed()));
}

int ReadTypedCount(const QString& field, const QString& text) {
    if (QString refusal = TypedCountRefusal(field, text); !refusal.isEmpty())
        throw ConversionError(refusal);
    // The cast cannot overflow or drop a fraction: the refusal has limited the value to whole
    // numbers from 1 to kMaxQuantity, which fits an int.
    return static_cast<int>(ReadTypedNumber(field, text));
}

QString TypedWeightRefusal(const QString& field, const QString& text) {
    if (text.trimmed().isEmpty())
        return QString();
    if (QString refusal = TypedNumberRefusal(field, text); !refusal.isEmpty())
        return refusal;
    const QString typed = text.trimmed();
    const qsizetype separator = typed.indexOf(RegionalSettings::current().decimalSeparator);
    // The decimals are counted as typed, before the value is looked at, so "0,0000" is refused
    // although it equals zero.
    if (separator >= 0 && typed.size() - separator - 1 > 3)
        return QStringLiteral("%1: '%2' tem mais de três casas decimais (use o formato "
                              "1.234,567)")
            .arg(field, TextExcerpt(typed));
    const double value = ReadTypedNumber(field, text);
    // Zero is let through on its own because it means no weight declared. Negative weights fail
    // both conditions.
    if (value == 0.0 || (value > 0.0 && value <= kMaxWeight))
        return QString();
    return QStringLiteral("%1 inválido: informe um peso maior que zero e até %2 kg")
        .arg(field, FormatFloat(QStringLiteral("#,##0.000"), kMaxWeight));
}

double ReadTypedWeightOr0(const QString& field, const QString& text) {
    if (QString refusal = TypedWeightRefusal(field, text); !refusal.isEmpty())
        throw ConversionError(refusal);
    return text.trimmed().isEmpty() ? 0.0 : ReadTypedNumber(field, text);
}

} // namespace qv
