/*
 * Assembles an access key from its fields, appends the modulo 11 check digit, and verifies a key
 * or reads its fields back by position. BuildAccessKey and CheckAccessKey share
 * AccessKeyCheckDigit, so a key is written and checked by the same rule. The field readers drop
 * everything but the digits and do not verify the key, so a caller that needs a valid one runs
 * CheckAccessKey first. Model 59 keys differ after position 22, and the readers of that part
 * branch on the model.
 */
#include "nfe/model/AccessKey.h"

#include "nfe/model/DateTimeValue.h"
#include "nfe/model/DocumentChecks.h"
#include "nfe/model/TextRoutines.h"

#include <QRandomGenerator>

namespace qv::nfe {

namespace {

// The number written in decimal, filled to the width; a longer number keeps
// its first digits.
QString FixedWidth(qint64 number, int width) {
    return FillLeft(QString::number(number), width).left(width);
}

// Positions are counted from 1, as in the key's layout.
int NumberAt(const QString& digits, int from, int length) {
    bool ok = false;
    // A key that is too short gives an empty part, which fails to convert and reads as 0. The
    // longest part read is nine digits, which fits an int.
    const int value = digits.mid(from - 1, length).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

QString BuildAccessKey(int cUF, const QString& cnpj, int series, int model, int cNF, int tpEmis,
                       int nNF, const QDateTime& emission) {
    if (cNF == -1)
        cNF = 0;
    if (cNF == 0)
        cNF = NewNumericCode(nNF);
    // This test comes after the draw so that -5, for example, ends as 00000000 and is not replaced
    // by a random code.
    if (cNF < -1)
        cNF = 0;

    // A missing emission date still takes its four places (as the zero date),
    // so the key keeps its 44 digits and every later position stays put.
    const QDate emitted = emission.isValid() ? emission.date() : ZeroDate();
    // Each part has a fixed width because the readers go by position. An 11-digit CPF lands in the
    // last 11 of the 14 issuer places, where AccessKeyCnpjCpf looks for it. The zero date shows as
    // 9912.
    const QString key43 = FixedWidth(cUF, 2) + emitted.toString(QStringLiteral("yyMM")) +
                          FillLeft(OnlyDigits(cnpj), 14).left(14) + FixedWidth(model, 2) +
                          FixedWidth(series, 3) + FixedWidth(nNF, 9) + FixedWidth(tpEmis, 1) +
                          FixedWidth(cNF, 8);
    int digit = 0;
    AccessKeyCheckDigit(key43, digit);
    return key43 + QString::number(digit);
}

bool AccessKeyCheckDigit(const QString& key43, int& digit) {
    // From the right, the weights run from 2 to 9 and then start again, one for each of the 43
    // digits.
    static const char kWeights[] = "4329876543298765432987654329876543298765432";
    const QString digits = OnlyDigits(key43);
    if (digits.size() < 43)
        return false;
    int sum = 0;
    for (int i = 0; i < 43; ++i)
        sum += (digits[i].unicode() - '0') * (kWeights[i] - '0');
    const int remainder = sum % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit one place, so they become 0;
    // remainder 3 gives 8.
    digit = remainder < 2 ? 0 : 11 - remainder;
    // A longer text still sets the digit from its first 43 digits but returns false; a shorter one
    // has left it untouched.
    return digits.size() == 43;
}

bool CheckAccessKey(const QString& key) {
    const QString digits = OnlyDigits(key);
    if (digits.size() != 44)
        return false;
    int digit = -1;
    if (!AccessKeyCheckDigit(digits.left(43), digit) || digit != digits[43].unicode() - '0')
        return false;
    if (!CheckUFCode(digits.left(2).toInt()))
        return false;
    if (!CheckYearMonth(digits.mid(2, 4)))
        return false;
    // The length of the issuer tells which check applies: AccessKeyCnpjCpf gives 11 digits for a
    // CPF and 14 for a CNPJ.
    const QString issuer = AccessKeyCnpjCpf(digits);
    return issuer.size() == 11 ? CheckCpf(issuer) : CheckCnpj(issuer);
}

int NewNumericCode(int nNF) {
    int code;
    do {
        code = int(QRandomGenerator::global()->bounded(99999999));
    } while (!CheckNumericCode(code, nNF));
    return code;
}

bool CheckNumericCode(int code, int nNF) {
    // Codes are compared as numbers, so 1234567 covers the eight-place text 01234567.
    static const int kForbidden[] = {0,        11111111, 22222222, 33333333, 44444444,
                                     55555555, 66666666, 77777777, 88888888, 99999999,
                                     12345678, 23456789, 34567890, 45678901, 56789012,
                                     67890123, 78901234, 89012345, 90123456, 1234567};
    if (code == nNF)
        return false;
    for (int forbidden : kForbidden) {
        if (code == forbidden)
            return false;
    }
    return true;
}

int AccessKeyUFCode(const QString& key) {
    return NumberAt(OnlyDigits(key), 1, 2);
}

QString AccessKeyModel(const QString& key) {
    return OnlyDigits(key).mid(20, 2);
}

int AccessKeySeries(const QString& key) {
    const QString digits = OnlyDigits(key);
    // In model 59 a nine-digit number takes positions 23 to 31, where the other models have a
    // three-digit series.
    return AccessKeyModel(key) == QLatin1String("59") ? NumberAt(digits, 23, 9)
                                                      : NumberAt(digits, 23, 3);
}

QString AccessKeyCnpjCpf(const QString& key) {
    const QString digits = OnlyDigits(key);
    const QString model = digits.mid(20, 2);
    const int series = NumberAt(digits, 23, 3);
    // The series range marks a CPF issuer: series 915 means a CPF in model 55 but a CNPJ in model
    // 58, whose range starts at 920.
    const bool cpf = ((model == QLatin1String("55") || model == QLatin1String("65")) &&
                      series >= 910 && series <= 969) ||
                     (model == QLatin1String("58") && series >= 920 && series <= 969);
    return cpf ? digits.mid(9, 11) : digits.mid(6, 14);
}

int AccessKeyTpEmis(const QString& key) {
    if (AccessKeyModel(key) == QLatin1String("59"))
        return 0;
    return NumberAt(OnlyDigits(key), 35, 1);
}

int AccessKeyNumericCode(const QString& key) {
    const QString digits = OnlyDigits(key);
    return AccessKeyModel(key) == QLatin1String("59") ? NumberAt(digits, 38, 6)
                                                      : NumberAt(digits, 36, 8);
}

int AccessKeyDV(const QString& key) {
    const QString digits = OnlyDigits(key);
    return digits.isEmpty() ? 0 : digits.back().unicode() - '0';
}

QString FormatAccessKey(const QString& key) {
    const QString digits = OnlyDigits(key);
    QString result;
    for (int i = 0; i < digits.size(); i += 4)
        result += digits.mid(i, 4) + QLatin1Char(' ');
    return result.trimmed();
}

} // namespace qv::nfe
