/*
 * Builds a slip as strings of fixed-width digit fields. build() refuses values that do not fit,
 * joins the fields, works out the barcode's check digit over the other 43 digits, and derives the
 * typeable line from the finished barcode. Since later steps cut the barcode by position, each
 * field has to keep its exact width.
 */
#include "receivables/BradescoSlip.h"

#include "platform/locale/NumberFormat.h"

#include <cmath>

namespace qv::BradescoSlip {
namespace {

const QDate kFactorBase(2000, 7, 3);

QString zeroFilled(qint64 value, int width) {
    // Pads but never cuts: 7 in width 2 gives "07", while 123 gives "123". Callers need fits()
    // first where the width matters.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

bool fits(qint64 value, int width) {
    // Width 0 gives the bare digits to count; a negative value is refused because its sign would
    // take a place.
    return value >= 0 && zeroFilled(value, 0).size() <= width;
}

int digit(QChar c) {
    return c.unicode() - '0';
}

} // namespace

QChar nossoNumeroDigit(const QString& walletAndNumber) {
    // Weights 2 to 7, repeated from the rightmost digit leftwards.
    int sum = 0;
    int weight = 2;
    for (qsizetype i = walletAndNumber.size() - 1; i >= 0; --i) {
        sum += digit(walletAndNumber.at(i)) * weight;
        weight = weight == 7 ? 2 : weight + 1;
    }
    const int r = sum % 11;
    // Remainder 1 would give 11 - 1 = 10, which is two characters, hence the letter. For
    // "1900000000002" the sum is 4 + 63 + 2 = 69, remainder 3, digit 8; ending in 1 instead, the
    // sum is 67 and the result "P".
    if (r == 1)
        return QLatin1Char('P');
    if (r == 0)
        return QLatin1Char('0');
    return QLatin1Char(static_cast<char>('0' + 11 - r));
}

QString nossoNumero(int wallet, qint64 number) {
    const QString base = zeroFilled(wallet, 2) + zeroFilled(number, 11);
    return base + nossoNumeroDigit(base);
}

QString dueFactor(const QDate& due) {
    if (!due.isValid() || due < kFactorBase)
        return {};
    // The remainder keeps the factor within 1000 to 9999: day 8999 gives 9999 and day 9000 gives
    // 1000 again.
    return QString::number(kFactorBase.daysTo(due) % 9000 + 1000);
}

QString valueField(double net) {
    return zeroFilled(static_cast<qint64>(std::llround(RoundHalfAway(net * 100.0, 0))), 10);
}

QChar barcodeDigit(const QString& digits43) {
    // Weights 2 to 9 from the rightmost digit leftwards.
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits43.size() - 1; i >= 0; --i) {
        sum += digit(digits43.at(i)) * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    // Ranges from 1 to 11; 10 and 11 both become 1, so this digit is never 0.
    const int d = 11 - sum % 11;
    return d >= 10 ? QLatin1Char('1') : QLatin1Char(static_cast<char>('0' + d));
}

QChar fieldDigit(const QString& field) {
    int sum = 0;
    int weight = 2;
    for (qsizetype i = field.size() - 1; i >= 0; --i) {
        const int p = digit(field.at(i)) * weight;
        // Adds the digits of each product, so 8 * 2 = 16 counts as 7. For "237900000" the sum is 4
        // + 3 + 5 + 9 = 21, and the digit 9.
        sum += p / 10 + p % 10;
        weight = weight == 2 ? 1 : 2;
    }
    const int r = sum % 10;
    return QLatin1Char(static_cast<char>('0' + (r == 0 ? 0 : 10 - r)));
}

// Needs all 44 digits. The free field, from position 19, is split 5 + 10 + 10 over the three
// fields; the general digit, factor and value follow them without a check digit of their own.
QString typeableLine(const QString& barcode) {
    const QString f1 = barcode.mid(0, 4) + barcode.mid(19, 5);
    const QString f2 = barcode.mid(24, 10);
    const QString f3 = barcode.mid(34, 10);
    return f1 + fieldDigit(f1) + f2 + fieldDigit(f2) + f3 + fieldDigit(f3) + barcode.at(4) +
           barcode.mid(5, 14);
}

Result build(const Account& account, qint64 number, const QDate& due, double net) {
    const QString factor = dueFactor(due);
    if (factor.isEmpty())
        return {std::nullopt,
                QStringLiteral("Vencimento anterior a 03/07/2000: boleto não emitido")};
    // Rounded just as in valueField(), so the amount checked is the amount encoded.
    const qint64 cents = static_cast<qint64>(std::llround(RoundHalfAway(net * 100.0, 0)));
    if (!fits(cents, 10))
        return {std::nullopt, QStringLiteral("Valor fora do limite do boleto")};
    if (!fits(account.carteira, 2) || !fits(number, 11) || !fits(account.agencia, 4) ||
        !fits(account.contacorrente, 7))
        return {std::nullopt,
                QStringLiteral("Carteira, número, agência ou conta maior que o campo do boleto")};
    const QString wallet = zeroFilled(account.carteira, 2);
    const QString num = zeroFilled(number, 11);
    // 4 + 2 + 11 + 7 + 1 = 25 digits.
    const QString freeField = zeroFilled(account.agencia, 4) + wallet + num +
                              zeroFilled(account.contacorrente, 7) + QLatin1Char('0');
    const QString head = QStringLiteral("2379");
    const QString tail = factor + valueField(net) + freeField;
    Slip s;
    s.agenciaCC = zeroFilled(account.agencia, 4) + account.agenciad +
                  zeroFilled(account.contacorrente, 7) + account.contacorrented;
    s.nossoNumero = nossoNumero(account.carteira, number);
    // The check digit goes in fifth place but is computed without it, over 4 + 14 + 25 = 43
    // digits.
    s.codbarra = head + barcodeDigit(head + tail) + tail;
    s.linhaDigitada = typeableLine(s.codbarra);
    return {s, {}};
}

} // namespace qv::BradescoSlip
