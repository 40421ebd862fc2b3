/*
 * Checks Brazilian tax numbers and GTIN codes by working out their check digits again and
 * comparing them with the ones given. The validators strip the text, test its length and then form
 * weighted sums: WeightedSum lays its weights from the left, Modulo11Digit from the right.
 * ValidateStateRegistration picks one rule by the state's letters; the rules differ in length,
 * prefix, weights and in how remainders 0 and 1 become a digit. Length has to be tested before a
 * digit is read, since Digit checks no bounds and WeightedSum stops quietly at the shorter of its
 * two lists.
 */
#include "nfe/model/DocumentValidator.h"

#include "nfe/model/TextRoutines.h"

#include <QRegularExpression>

namespace qv::nfe {

namespace {

// Drops the usual punctuation; empty result when another non-digit remains.
QString CleanNumber(const QString& text) {
    // Empty input also ends as empty text, so callers need just their length test to reject both
    // cases.
    QString t = text.trimmed();
    t.remove(QRegularExpression(QStringLiteral("[.\\-/ ]")));
    return IsAllDigits(t) ? t : QString();
}

// The index must lie inside the text and the character must be '0' to '9'; nothing is checked
// here.
int Digit(const QString& digits, int i) // 0-based
{
    return digits[i].unicode() - '0';
}

// Needed because repeated digits can satisfy the arithmetic: for the CPF 11111111111 the sums are
// 54 and 65, both leave 10, and 11 - 10 gives the 1 that is there.
bool AllSameDigit(const QString& digits) {
    for (QChar c : digits) {
        if (c != digits[0])
            return false;
    }
    return true;
}

// 11 - (sum mod 11), 0 when the result is 10 or 11.
int ElevenMinusOrZero(int sum) {
    const int d = 11 - sum % 11;
    return d >= 10 ? 0 : d;
}

// 0 for remainders 0 and 1, else 11 - remainder.
int RemainderRule(int sum) {
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

// Descending(9, 2) yields the eight weights 9 to 2, so WeightedSum covers the first eight digits
// and leaves a ninth, the check digit, out of the sum.
QList<int> Descending(int from, int to) {
    QList<int> w;
    for (int i = from; i >= to; --i)
        w.append(i);
    return w;
}

// Thirteen digits whose last two are modulo-11 check digits (AC and DF).
bool CheckThirteenDigitsTwoChecks(const QString& d) {
    if (d.size() != 13)
        return false;
    const int d1 = ElevenMinusOrZero(WeightedSum(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    // Twelve weights take in the digit at index 11, so the second check digit also covers the
    // first one as given.
    const int d2 = ElevenMinusOrZero(WeightedSum(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return d1 == Digit(d, 11) && d2 == Digit(d, 12);
}

bool CheckAC(const QString& d) {
    return d.startsWith(QLatin1String("01")) && CheckThirteenDigitsTwoChecks(d);
}

bool CheckAL(const QString& d) {
    if (d.size() != 9 || !d.startsWith(QLatin1String("24")))
        return false;
    // Multiplying by 10 modulo 11 gives the same as 11 minus the remainder. For 240000048 the sum
    // is 18 + 32 + 8 = 58, and 580 mod 11 = 8, the last digit.
    int dv = (WeightedSum(d, Descending(9, 2)) * 10) % 11;
    if (dv == 10)
        dv = 0;
    return dv == Digit(d, 8);
}

bool CheckAP(const QString& d) {
    if (d.size() != 9 || !d.startsWith(QLatin1String("03")))
        return false;
    // The base number's range chooses p, which is added to the sum, and dd, which replaces a
    // result of 11. For 030123459 the base 3012345 gives p = 5; 5 + 74 = 79 leaves 2, and 11 - 2 =
    // 9.
    const qlonglong base = d.left(8).toLongLong();
    int p = 0;
    int dd = 0;
    if (base >= 3000001 && base <= 3017000) {
        p = 5;
        dd = 0;
    } else if (base >= 3017001 && base <= 3019022) {
        p = 9;
        dd = 1;
    }
    int dv = 11 - (p + WeightedSum(d, Descending(9, 2))) % 11;
    if (dv == 10)
        dv = 0;
    else if (dv == 11)
        dv = dd;
    return dv == Digit(d, 8);
}

bool CheckAM(const QString& d) {
    if (d.size() != 9)
        return false;
    const int sum = WeightedSum(d, Descending(9, 2));
    // The branch matters for a sum of 0: it gives 11, which no digit equals, so nine zeros are
    // refused, while RemainderRule would give 0 and accept them.
    const int dv = sum < 11 ? 11 - sum : RemainderRule(sum);
    return dv == Digit(d, 8);
}

bool CheckBA(const QString& d) {
    if (d.size() != 8 && d.size() != 9)
        return false;
    const int baseLength = d.size() - 2;
    // The probe digit selects the modulus for both check digits: 6, 7 and 9 lead to modulo 11, the
    // rest to modulo 10.
    const QChar probe = d.size() == 8 ? d[0] : d[1];
    const bool mod10 = QStringLiteral("0123458").contains(probe);
    const auto digitFor = [mod10](int sum) {
        if (mod10) {
            const int r = sum % 10;
            return r == 0 ? 0 : 10 - r;
        }
        return RemainderRule(sum);
    };
    // The second check digit is computed first, over the base digits.
    const QString base = d.left(baseLength);
    // For 12345663 the base 123456 sums to 77, giving 3; 1234563 then sums to 104, giving 6. The
    // number therefore ends in 6 and 3, the first check digit before the second.
    const int second = digitFor(WeightedSum(base, Descending(baseLength + 1, 2)));
    const int first =
        digitFor(WeightedSum(base + QString::number(second), Descending(baseLength + 2, 2)));
    return first == Digit(d, baseLength) && second == Digit(d, baseLength + 1);
}

// Shared by the states whose nine-digit numbers need no prefix test, and by CheckPI after its own.
// The size test comes first so that index 8 exists.
bool CheckNineDigitsElevenMinus(const QString& d) {
    return d.size() == 9 && ElevenMinusOrZero(WeightedSum(d, Descending(9, 2))) == Digit(d, 8);
}

bool CheckNineDigitsRemainder(const QString& d) {
    return d.size() == 9 && RemainderRule(WeightedSum(d, Descending(9, 2))) == Digit(d, 8);
}

bool CheckDF(const QString& d) {
    return d.startsWith(QLatin1Char('0')) && CheckThirteenDigitsTwoChecks(d);
}

bool CheckGO(const QString& d) {
    if (d.size() != 9)
        return false;
    const QString prefix = d.left(2);
    if (prefix != QLatin1String("10") && prefix != QLatin1String("11") &&
        prefix != QLatin1String("15") &&
        !(prefix >= QLatin1String("20") && prefix <= QLatin1String("29")))
        return false;
    const qlonglong base = d.left(8).toLongLong();
    // This base sums to 111, which leaves 1 and would give only 0 below; the exception accepts 1
    // as well.
    if (base == 11094402)
        return Digit(d, 8) == 0 || Digit(d, 8) == 1;
    const int r = WeightedSum(d, Descending(9, 2)) % 11;
    int dv;
    if (r == 0)
        dv = 0;
    else if (r == 1)
        dv = (base >= 10103105 && base <= 10119997) ? 1 : 0;
    else
        dv = 11 - r;
    return dv == Digit(d, 8);
}

bool CheckMA(const QString& d) {
    return d.startsWith(QLatin1String("12")) && CheckNineDigitsRemainder(d);
}

bool CheckMT(const QString& raw) {
    if (raw.size() > 11)
        return false;
    // The weights and index 10 count from the left of an eleven-character number, so a shorter one
    // has to be filled up before the sum.
    const QString d = FillLeft(raw, 11);
    return RemainderRule(WeightedSum(d, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == Digit(d, 10);
}

bool CheckMS(const QString& d) {
    if (d.size() != 9 || !(d.startsWith(QLatin1String("28")) || d.startsWith(QLatin1String("50"))))
        return false;
    const int r = WeightedSum(d, Descending(9, 2)) % 11;
    int dv = r == 0 ? 0 : 11 - r;
    if (dv > 9)
        dv = 0;
    return dv == Digit(d, 8);
}

bool CheckMG(const QString& d) {
    if (d.size() != 13)
        return false;
    // First digit: the municipality code followed by "0", then the number,
    // weights 1 and 2 alternating, products summed digit by digit.
    const QString expanded = d.left(3) + QLatin1Char('0') + d.mid(3, 8);
    int sum = 0;
    for (int i = 0; i < expanded.size(); ++i) {
        const int product = Digit(expanded, i) * (i % 2 == 0 ? 1 : 2);
        // A product never exceeds 18, so tens plus units is its whole digit sum: 9 * 2 = 18 adds 1
        // + 8 = 9.
        sum += product / 10 + product % 10;
    }
    const int d1 = (10 - sum % 10) % 10;
    const int d2 = RemainderRule(WeightedSum(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return d1 == Digit(d, 11) && d2 == Digit(d, 12);
}

bool CheckPA(const QString& d) {
    return d.startsWith(QLatin1String("15")) && CheckNineDigitsRemainder(d);
}

bool CheckPR(const QString& d) {
    if (d.size() != 10)
        return false;
    const int d1 = RemainderRule(WeightedSum(d, {3, 2, 7, 6, 5, 4, 3, 2}));
    const int d2 = RemainderRule(WeightedSum(d, {4, 3, 2, 7, 6, 5, 4, 3, 2}));
    return d1 == Digit(d, 8) && d2 == Digit(d, 9);
}

bool CheckPE(const QString& d) {
    if (d.size() == 9) {
        const int d1 = RemainderRule(WeightedSum(d, Descending(8, 2)));
        const int d2 = RemainderRule(WeightedSum(d, Descending(9, 2)));
        return d1 == Digit(d, 7) && d2 == Digit(d, 8);
    }
    if (d.size() == 14) {
        // The weights pass through 1 before starting again at 9. A remainder of 1 gives 10 and
        // then 0, but a remainder of 0 gives 11 and then 1, unlike RemainderRule, which gives 0
        // for both.
        int dv = 11 - WeightedSum(d, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        if (dv > 9)
            dv -= 10;
        return dv == Digit(d, 13);
    }
    return false;
}

bool CheckPI(const QString& d) {
    return d.startsWith(QLatin1String("19")) && CheckNineDigitsElevenMinus(d);
}

bool CheckRJ(const QString& d) {
    return d.size() == 8 && RemainderRule(WeightedSum(d, {2, 7, 6, 5, 4, 3, 2})) == Digit(d, 7);
}

bool CheckRN(const QString& d) {
    if ((d.size() != 9 && d.size() != 10) || !d.startsWith(QLatin1String("20")))
        return false;
    // n is the index of the check digit, 8 or 9, so the first weight grows with the length: 9 or
    // 10.
    const int n = d.size() - 1;
    int dv = (WeightedSum(d, Descending(n + 1, 2)) * 10) % 11;
    if (dv == 10)
        dv = 0;
    return dv == Digit(d, n);
}

bool CheckRS(const QString& d) {
    return d.size() == 10 &&
           ElevenMinusOrZero(WeightedSum(d, {2, 9, 8, 7, 6, 5, 4, 3, 2})) == Digit(d, 9);
}

bool CheckRO(const QString& d) {
    if (d.size() == 14) {
        int dv = 11 - WeightedSum(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        if (dv >= 10)
            dv -= 10;
        return dv == Digit(d, 13);
    }
    if (d.size() == 9) {
        // The first three digits take no part in the short form. For 101625213 the digits 62521
        // sum to 74, which leaves 8, and 11 - 8 = 3.
        int dv = 11 - WeightedSum(d.mid(3), {6, 5, 4, 3, 2}) % 11;
        if (dv >= 10)
            dv -= 10;
        return dv == Digit(d, 8);
    }
    return false;
}

bool CheckRR(const QString& d) {
    if (d.size() != 9 || !d.startsWith(QLatin1String("24")))
        return false;
    // The remainder itself is the check digit, so it runs from 0 to 8 and a final 9 never passes.
    // 240000001 gives 2 + 8 = 10, and 10 mod 9 = 1.
    return WeightedSum(d, {1, 2, 3, 4, 5, 6, 7, 8}) % 9 == Digit(d, 8);
}

bool CheckSP(const QString& text) {
    if (text.startsWith(QLatin1Char('P'))) {
        const QString d = text.mid(1);
        if (d.size() != 12 || !IsAllDigits(d))
            return false;
        // In the "P" form just the digit at index 8 is compared; the three after it are free. The
        // last modulo turns a remainder of 10 into 0.
        return WeightedSum(d, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10 == Digit(d, 8);
    }
    if (text.size() != 12 || !IsAllDigits(text))
        return false;
    const int d1 = WeightedSum(text, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
    const int d2 = WeightedSum(text, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10;
    return d1 == Digit(text, 8) && d2 == Digit(text, 11);
}

bool CheckTO(const QString& d) {
    if (d.size() == 9)
        return CheckNineDigitsRemainder(d);
    if (d.size() == 11) {
        const QString kind = d.mid(2, 2);
        if (kind != QLatin1String("01") && kind != QLatin1String("02") &&
            kind != QLatin1String("03") && kind != QLatin1String("99"))
            return false;
        // The two kind digits are checked above but left out of the sum, which brings the base
        // down to eight digits for the weights 9 to 2.
        const QString base = d.left(2) + d.mid(4, 6);
        return RemainderRule(WeightedSum(base, Descending(9, 2))) == Digit(d, 10);
    }
    return false;
}

} // namespace

// Digits beyond the last weight are ignored, which lets callers pass the whole number, check
// digits included.
int WeightedSum(const QString& digits, const QList<int>& weights) {
    int sum = 0;
    for (int i = 0; i < weights.size() && i < digits.size(); ++i)
        sum += Digit(digits, i) * weights[i];
    return sum;
}

int Modulo11Digit(const QString& digits, int minWeight, int maxWeight) {
    int sum = 0;
    int weight = minWeight;
    // Walking from the right ties the weights to the end of the number whatever its length. "12"
    // gives 2 * 2 + 1 * 3 = 7, hence 11 - 7 = 4.
    for (int i = digits.size() - 1; i >= 0; --i) {
        sum += Digit(digits, i) * weight;
        weight = weight >= maxWeight ? minWeight : weight + 1;
    }
    return RemainderRule(sum);
}

QString ValidateCnpj(const QString& text) {
    const QString d = CleanNumber(text);
    if (d.size() != 14 || AllSameDigit(d))
        return QStringLiteral("CNPJ inválido");
    if (Modulo11Digit(d.left(12)) != Digit(d, 12) || Modulo11Digit(d.left(13)) != Digit(d, 13))
        return QStringLiteral("CNPJ inválido");
    return QString();
}

QString ValidateCpf(const QString& text) {
    const QString d = CleanNumber(text);
    if (d.size() != 11 || AllSameDigit(d))
        return QStringLiteral("CPF inválido");
    // The upper weight is 11 because ten digits need the weights 2 to 11 without a restart; the
    // default of 9 would start over at the ninth digit.
    if (Modulo11Digit(d.left(9), 2, 11) != Digit(d, 9) ||
        Modulo11Digit(d.left(10), 2, 11) != Digit(d, 10))
        return QStringLiteral("CPF inválido");
    return QString();
}

QString ValidateStateRegistration(const QString& text, const QString& uf) {
    const QString upper = text.trimmed().toUpper();
    // Accepted before the state is looked at, so an unknown state passes here too.
    if (upper == QLatin1String("ISENTO"))
        return QString();
    QString cleaned = upper;
    cleaned.remove(QRegularExpression(QStringLiteral("[.\\-/ ]")));
    const QString state = uf.trimmed().toUpper();
    const QString invalid = QStringLiteral("Inscrição Estadual inválida para %1").arg(state);

    // Handled ahead of the digits-only test because this state's numbers may start with the letter
    // P; that is also why it has no row in the table.
    if (state == QLatin1String("SP"))
        return CheckSP(cleaned) ? QString() : invalid;
    if (!IsAllDigits(cleaned))
        return invalid;

    using Rule = bool (*)(const QString&);
    static const struct {
        const char* uf;
        Rule rule;
    } kRules[] = {
        {"AC", CheckAC},
        {"AL", CheckAL},
        {"AP", CheckAP},
        {"AM", CheckAM},
        {"BA", CheckBA},
        {"CE", CheckNineDigitsElevenMinus},
        {"DF", CheckDF},
        {"ES", CheckNineDigitsElevenMinus},
        {"GO", CheckGO},
        {"MA", CheckMA},
        {"MT", CheckMT},
        {"MS", CheckMS},
        {"MG", CheckMG},
        {"PA", CheckPA},
        {"PB", CheckNineDigitsElevenMinus},
        {"PR", CheckPR},
        {"PE", CheckPE},
        {"PI", CheckPI},
        {"RJ", CheckRJ},
        {"RN", CheckRN},
        {"RS", CheckRS},
        {"RO", CheckRO},
        {"RR", CheckRR},
        {"SC", CheckNineDigitsRemainder},
        {"SE", CheckNineDigitsElevenMinus},
        {"TO", CheckTO},
    };
    for (const auto& entry : kRules) {
        if (state == QLatin1String(entry.uf))
            return entry.rule(cleaned) ? QString() : invalid;
    }
    return QStringLiteral("UF inválida: %1").arg(state);
}

QString ValidateGtin(const QString& text) {
    const QString d = text.trimmed();
    if (!IsAllDigits(d))
        return QStringLiteral("GTIN deve conter somente dígitos");
    if (d.size() != 8 && d.size() != 12 && d.size() != 13 && d.size() != 14)
        return QStringLiteral("GTIN com tamanho inválido");
    int sum = 0;
    // Weight 3 always falls on the digit next to the check digit, so one loop serves the four
    // lengths. 12345670 sums to 60, and (10 - 0) % 10 = 0 matches its last digit.
    int weight = 3;
    for (int i = d.size() - 2; i >= 0; --i) {
        sum += Digit(d, i) * weight;
        weight = weight == 3 ? 1 : 3;
    }
    if ((10 - sum % 10) % 10 != Digit(d, d.size() - 1))
        return QStringLiteral("Dígito verificador do GTIN inválido");
    return QString();
}

} // namespace qv::nfe
