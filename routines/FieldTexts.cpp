/*
 * Stands between the texts of form fields and the values to be stored, in two styles. The readers
 * return a value or throw a ConversionError that quotes the text as typed; the checks return a
 * Portuguese message, empty when the text passes, so the caller can show it directly. dateOrNull,
 * periodProblem and notADate share blankDate, so an untouched date mask counts as empty in all
 * three.
 */
#include "routines/FieldTexts.h"
#include "platform/core/ConversionError.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"
#include "routines/TypedCode.h"

namespace qv::fields {

std::optional<int> wholeNumber(const QString& text) {
    return ParseTypedCode(text);
}

int wholeOrThrow(const QString& text) {
    if (const auto v = wholeNumber(text))
        return *v;
    throw ConversionError::notAnInteger(text);
}

bool blankDate(const QString& text) {
    const QString t = text.trimmed();
    // An untouched mask "  /  /    " trims to "/  /", with the two inner blanks kept.
    return t.isEmpty() || t == QLatin1String("/  /");
}

QDate dateOrThrow(const QString& text) {
    const QDate d = DateOfText(text);
    if (!d.isValid())
        throw ConversionError::notADate(text);
    return d;
}

QVariant dateOrNull(const QString& text) {
    // The null keeps the QDate type, unlike the untyped one of textOrNull. Blank is tested first
    // so that it never reaches dateOrThrow.
    return blankDate(text) ? QVariant(QMetaType::fromType<QDate>()) : QVariant(dateOrThrow(text));
}

QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString periodProblem(const QString& start, const QString& end) {
    // A blank end passes before the start is looked at, whatever the start holds.
    if (blankDate(end))
        return QString();
    const QDate s = DateOfText(start), e = DateOfText(end);
    if (!s.isValid() || !e.isValid())
        return QStringLiteral("Data Inválida!");
    if (e < s)
        return QStringLiteral("Data inferior à data inicial de pesquisa!!");
    return QString();
}

bool periodReversed(const QString& start, const QString& end) {
    // Recognises the case by the opening words of the message, so rewording it in periodProblem
    // changes this result too.
    return periodProblem(start, end).startsWith(QLatin1String("Data inferior"));
}

double plainNumberOrThrow(const QString& text) {
    QString t = text.trimmed();
    t.replace(RegionalSettings::current().decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        throw ConversionError::notAFloat(text);
    return v;
}

QString moneyOf(const QVariant& value) {
    return value.isNull() ? QString() : FormatMoney(value.toDouble());
}

int characterCount(const QString& text) {
    return static_cast<int>(text.toUcs4().size());
}

QString tooLong(const QString& field, const QString& text, int width) {
    if (characterCount(text) <= width)
        return QString();
    return QStringLiteral("O campo %1 aceita no máximo %2 caracteres").arg(field).arg(width);
}

// Tests characters, not a value: "007" and digit strings too long for an int pass, while a blank
// or a sign is refused.
QString notDigits(const QString& field, const QString& text) {
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("O campo %1 aceita só dígitos").arg(field);
    return QString();
}

QString notWholeNumber(const QString& field, const QString& text) {
    if (text.trimmed().isEmpty() || wholeNumber(text))
        return QString();
    return QStringLiteral("O campo %1 aceita só dígitos").arg(field);
}

QString notADate(const QString& field, const QString& text) {
    if (blankDate(text) || DateOfText(text).isValid())
        return QString();
    return field + QStringLiteral(": Data Inválida!");
}

QString fillIn(const QString& field) {
    return QStringLiteral("Preencha o campo %1").arg(field);
}

} // namespace qv::fields
