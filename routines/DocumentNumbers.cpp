/*
 * Validates CPF and CNPJ numbers by their check digits, and converts between a moment and a
 * 13-character document number. One modulo-11 routine serves both kinds, which differ just in the
 * weight functions passed to it. CheckDocument adds the rules for a whole number: it refuses
 * foreign characters, strips the mask, then tests the length before the check digits.
 */
#include "routines/DocumentNumbers.h"

namespace qv {

namespace {

// Weight of the k-th weighed digit (k from 1).
using Weight = long long (*)(long long k);

// For "123.456.789-09" the first sum is 210, remainder 1, so the first digit is 0. The second sum
// is 255, remainder 2, so the second digit is 11 - 2 = 9, and "09" matches.
bool hasValidCheckDigits(const QString& text, Weight firstWeight, Weight secondWeight) {
    const qsizetype length = text.size();
    long long firstSum = 0;
    long long secondSum = 0;
    long long k = 1;
    // The length is signed, so texts shorter than two characters skip the loop; their right(2) is
    // then too short to equal the two expected digits.
    for (qsizetype i = 0; i < length - 2; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        const long long digit = c.unicode() - '0';
        firstSum += firstWeight(k) * digit;
        secondSum += secondWeight(k) * digit;
        // k counts weighed digits, not positions, so a skipped separator does not shift the
        // weights.
        ++k;
    }

    // % truncates toward zero, so a negative sum (weights go negative on
    // over-long texts) leaves a remainder below 2 and check digit 0.
    const long long firstRemainder = firstSum % 11;
    const long long firstDigit = firstRemainder < 2 ? 0 : 11 - firstRemainder;
    // The computed first digit enters the second sum, not the typed one. Its weight is 2 for both
    // kinds of document.
    secondSum += 2 * firstDigit;
    const long long secondRemainder = secondSum % 11;
    const long long secondDigit = secondRemainder < 2 ? 0 : 11 - secondRemainder;

    const QString expected = QString::number(firstDigit) + QString::number(secondDigit);
    return text.right(2) == expected;
}

} // namespace

bool IsValidCpf(const QString& text) {
    return hasValidCheckDigits(
        text, [](long long k) { return 11 - k; }, [](long long k) { return 12 - k; });
}

// The weights fall to 2 and start again at 9: at the fifth digit for the first sum, at the sixth
// for the second.
bool IsValidCnpj(const QString& text) {
    return hasValidCheckDigits(
        text, [](long long k) { return k < 5 ? 6 - k : 14 - k; },
        [](long long k) { return k < 6 ? 7 - k : 15 - k; });
}

QString DocumentDigits(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

DocumentKind CheckDocument(const QString& text) {
    // Separators and the blanks of an empty mask are allowed; any other
    // character (a letter) is not.
    for (const QChar c : text)
        if (!c.isDigit() && !QStringLiteral("./-_ ").contains(c))
            return DocumentKind::Invalid;
    // Stripping the mask first keeps separators out of the last two positions, which the check
    // compares literally.
    const QString digits = DocumentDigits(text);
    if (digits.isEmpty())
        return DocumentKind::Empty;
    if (digits.size() == 11 && IsValidCpf(digits))
        return DocumentKind::Cpf;
    if (digits.size() == 14 && IsValidCnpj(digits))
        return DocumentKind::Cnpj;
    return DocumentKind::Invalid;
}

QString GeneratedDocumentNumber(const QDateTime& moment) {
    return moment.toString(QStringLiteral("ddMMyy hhmmss"));
}

std::optional<QDateTime> GeneratedDocumentMoment(const QString& number) {
    if (number.size() != 13 || number.at(6) != QLatin1Char(' '))
        return std::nullopt;
    int parts[6];
    for (int i = 0; i < 6; ++i) {
        // Pairs start at 0, 2 and 4 before the blank and at 7, 9 and 11 after it.
        const QString two = number.mid(i < 3 ? 2 * i : 2 * i + 1, 2);
        // toInt would also take "+5" or " 5", so both characters are tested first.
        if (!two.at(0).isDigit() || !two.at(1).isDigit())
            return std::nullopt;
        parts[i] = two.toInt();
    }
    const QDate date(2000 + parts[2], parts[1], parts[0]);
    const QTime time(parts[3], parts[4], parts[5]);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace qv
