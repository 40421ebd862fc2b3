/*
 * Checks codes, registrations and document numbers by length, digit patterns, lists and check
 * digits, and offers a few helpers for names, hashes and padding. State, CNPJ, CPF and state
 * registration checks adapt results of other routines to a plain bool. The two municipality
 * queries share one lookup object and set its cache file before each query. The checks of NRE and
 * drawback numbers also depend on today's date, so a number accepted now can be refused in a later
 * year.
 */
#include "nfe/model/DocumentChecks.h"

#include "nfe/model/DocumentValidator.h"
#include "nfe/model/MunicipalityLookup.h"
#include "nfe/model/StateCodes.h"
#include "nfe/model/TextRoutines.h"

#include <QCryptographicHash>
#include <QDate>

namespace qv::nfe {

namespace {

// Besides the 27 states, the codes 90 and 91 stand for DF and the letters
// "EX" (abroad) are valid without a code.
bool IsFederalDistrictAlias(int code) {
    return code == 90 || code == 91;
}

int Digit(const QString& digits, int i) {
    return digits[i].unicode() - '0';
}

int CurrentTwoDigitYear() {
    return QDate::currentDate().year() % 100;
}

// Distance between two two-digit years, across the turn of the century.
int YearDistance(int a, int b) {
    const int d = qAbs(a - b);
    // The shorter way round the century counts: years 99 and 0 differ by 99 directly but by 1
    // across the turn.
    return qMin(d, 100 - d);
}

// The cache file in `folder`; without a folder there is none, and the list
// the program carries is read as it is.
QString CacheFile(const QString& folder, const MunicipalityLookup& lookup) {
    if (folder.isEmpty())
        return QString();
    return folder.endsWith(QLatin1Char('/')) ? folder + lookup.CacheFileName()
                                             : folder + QLatin1Char('/') + lookup.CacheFileName();
}

MunicipalityLookup& Lookup() {
    // Created on first use and shared by later calls, so a cache path set for one query is still
    // in place at the next unless it is replaced.
    static MunicipalityLookup lookup;
    return lookup;
}

} // namespace

bool CheckUFCode(int code) {
    return IsFederalDistrictAlias(code) || !CUFToUF(code).isEmpty();
}

bool CheckUF(const QString& uf) {
    return uf == QLatin1String("EX") || UFToCUF(uf) > 0;
}

QString UFCodeToUF(int code) {
    return IsFederalDistrictAlias(code) ? QStringLiteral("DF") : CUFToUF(code);
}

int UFToUFCode(const QString& uf) {
    // The lookup may give a value below zero, which callers of this function are to see as 0.
    return qMax(0, UFToCUF(uf));
}

bool CheckYearMonth(const QString& yymm) {
    if (yymm.size() != 4 || !IsAllDigits(yymm))
        return false;
    const int month = yymm.mid(2, 2).toInt();
    return month >= 1 && month <= 12;
}

bool CheckMunicipalityCode(int code) {
    // Accepted ahead of the digit rule, which it would fail: its digits sum to 54, asking for a
    // final 6 and not 9.
    if (code == 9999999)
        return true;
    const QString text = QString::number(code);
    // These codes are valid although their last digit breaks the rule below: 2201919 would need to
    // end in 1. The bars mark where an entry starts and ends, so a part of a code cannot match in
    // the middle of another.
    static const QString kExceptions =
        QStringLiteral("|2201919|2202251|2201988|2611533|3117836|3152131|4305871|5203939|5203962|");
    // Once the first six digits are listed, only the listed seventh is accepted. 2201911 is
    // refused here even though its check digit would fit.
    if (text.size() >= 6 && kExceptions.contains(QLatin1Char('|') + text.left(6)))
        return text.size() == 7 && kExceptions.contains(QLatin1Char('|') + text + QLatin1Char('|'));
    if (text.size() != 7 || !CheckUFCode(text.left(2).toInt()) ||
        text.mid(2, 4) == QLatin1String("0000"))
        return false;
    static const int kWeights[] = {1, 2, 1, 2, 1, 2, 0};
    int total = 0;
    for (int i = 0; i < 7; ++i) {
        const int product = Digit(text, i) * kWeights[i];
        // A two-digit product counts as the sum of its digits. For 3550308 the terms are 3, 1, 5,
        // 0, 3 and 0, total 12, so the expected last digit is 8. The last weight is 0, which keeps
        // the check digit out of its own sum.
        total += product >= 10 ? product / 10 + product % 10 : product;
    }
    const int s = total % 10;
    const int expected = s == 0 ? 0 : 10 - s;
    return expected == Digit(text, 6);
}

int CheckCountryCode(int code) {
    // Each entry takes five characters, four digits and a blank, and the pieces are joined into
    // one text. A new entry must keep that width and the blank at the end of its piece, or the
    // offset test below fails for the entries after it.
    static const QString kCountries =
        QStringLiteral("0132 7560 0175 0230 0370 0400 0418 0434 0477 0531 0590 0639 0647 0655 0698 "
                       "0728 0736 0779 0809 0817 "
                       "0833 0850 0876 0884 2291 0906 0973 0981 1015 1058 1082 1112 0310 1155 1198 "
                       "1279 1457 1414 1490 1511 "
                       "1546 1376 1538 7889 1589 1600 1635 5118 7412 1651 1694 1732 1775 8885 1830 "
                       "1872 1902 1937 1961 1988 "
                       "1953 1996 2321 7838 2356 2402 6874 2445 2399 2437 2470 2461 2453 2496 2518 "
                       "2534 2550 2593 8702 2674 "
                       "2712 1619 2755 2810 2852 2895 2917 2933 2976 3018 3050 3093 3131 3174 1504 "
                       "3379 3255 3298 3344 3310 "
                       "3417 3450 3514 3557 3573 3611 3654 3727 3697 3751 3794 3832 3867 3913 3999 "
                       "1508 3964 4030 4111 4200 "
                       "4235 4260 4278 4316 4340 4383 4405 4421 4456 4472 4499 4502 4525 4553 4588 "
                       "4618 4642 4677 3595 4723 "
                       "4740 4766 4774 4855 4880 4936 0930 4995 4901 5053 4944 4952 4979 4985 5010 "
                       "5070 5088 5177 5215 5258 "
                       "5282 5312 5355 5380 5428 5487 5568 5665 5738 5754 5800 5452 5762 5860 5894 "
                       "5932 5991 6033 6114 6076 "
                       "6238 6254 6289 6408 6475 6602 6700 6750 6769 6858 6781 6777 6904 6912 6971 "
                       "7102 7153 6955 7005 7056 "
                       "7285 7358 7370 7315 7447 7480 7501 7544 7595 7641 7676 7706 7722 7765 7803 "
                       "7919 7820 7951 8001 8109 "
                       "8052 8150 8206 8230 8249 8273 8281 8311 8338 8451 8478 5517 8486 8508 8583 "
                       "8630 8664 8737 8907 6653");
    // Negative codes leave early because a minus sign would be taken for a digit below.
    if (code < 0)
        return -1;
    const QString text = FillLeft(QString::number(code), 4);
    if (text.size() != 4)
        return -1;
    // 7560 is found at offset 5, a multiple of 5, and so starts an entry.
    if (kCountries.contains(text) && kCountries.indexOf(text) % 5 == 0)
        return 1;
    const int s = 4 * Digit(text, 0) + 3 * Digit(text, 1) + 2 * Digit(text, 2);
    const int r = s % 11;
    if (r < 2 && text[3] == QLatin1Char('0'))
        return 0;
    // For remainders 0 and 1 the text is 11 or 10 and cannot equal one character, so such a code
    // passes only with a final 0, above. Code 19 is read as 0019: sum 2, remainder 2, expected 9,
    // result 0.
    return QString::number(11 - r) == QString(text[3]) ? 0 : -1;
}

bool CheckServiceListItem(int item) {
    // Items are written without their point, so 14.01 is 1401. Both limits are included, and gaps
    // are refused: 714 and 715 lie between two ranges.
    static const int kRanges[][2] = {
        {101, 108},   {201, 201},   {302, 305},   {401, 423},   {501, 509},   {601, 605},
        {701, 713},   {716, 722},   {801, 802},   {901, 903},   {1001, 1010}, {1101, 1104},
        {1201, 1217}, {1302, 1305}, {1401, 1413}, {1501, 1518}, {1601, 1601}, {1701, 1706},
        {1708, 1724}, {1801, 1801}, {1901, 1901}, {2001, 2003}, {2101, 2101}, {2201, 2201},
        {2301, 2301}, {2401, 2401}, {2501, 2504}, {2601, 2601}, {2701, 2701}, {2801, 2801},
        {2901, 2901}, {3001, 3001}, {3101, 3101}, {3201, 3201}, {3301, 3301}, {3401, 3401},
        {3501, 3501}, {3601, 3601}, {3701, 3701}, {3801, 3801}, {3901, 3901}, {4001, 4001},
    };
    for (const auto& range : kRanges) {
        if (item >= range[0] && item <= range[1])
            return true;
    }
    return false;
}

bool CheckCnpj(const QString& cnpj) {
    // The validator returns a message, and an empty one means that the number is valid. The CPF
    // and state registration checks work the same way.
    return ValidateCnpj(cnpj).isEmpty();
}

bool CheckCpf(const QString& cpf) {
    return ValidateCpf(cpf).isEmpty();
}

bool CheckCnpjOrCpf(const QString& number) {
    // Only digits are counted, so the punctuation of a formatted CPF does not make it look like a
    // CNPJ.
    return OnlyDigits(number).size() > 11 ? CheckCnpj(number) : CheckCpf(number);
}

bool CheckIE(const QString& ie, const QString& uf) {
    return ValidateStateRegistration(ie, uf).isEmpty();
}

bool CheckSuframa(const QString& suframa) {
    const QString d = OnlyDigits(suframa);
    if (d.size() < 9)
        return false;
    const int sum = WeightedSum(d, {9, 8, 7, 6, 5, 4, 3, 2});
    int expected = 11 - sum % 11;
    // Remainders 0 and 1 give 11 and 10, which become 0; remainder 4 gives 7.
    if (expected >= 10)
        expected = 0;
    return expected == Digit(d, 8);
}

bool CheckRefNFModel(int model, double version) {
    // The small margin lets a version that arrives as a double just under 4.0 still count as 4.00.
    if (version >= 4.0 - 1e-9)
        return model == 1 || model == 2;
    return model == 1;
}

bool CheckNre(const QString& nre) {
    // Twelve zeros must be let through here, since their sequence 000 would be refused below.
    if (nre.isEmpty() || nre == QLatin1String("000000000000"))
        return true;
    if (nre.size() != 12 || !IsAllDigits(nre))
        return false;
    if (YearDistance(nre.left(2).toInt(), CurrentTwoDigitYear()) > 1)
        return false;
    const int sequence = nre.mid(9, 3).toInt();
    return sequence >= 1 && sequence <= 999;
}

bool CheckDrawback(const QString& nDraw) {
    QString d = OnlyDigits(nDraw);
    if (d.size() == 11)
        d = d.mid(2, 9);
    if (d.size() != 9)
        return false;
    if (YearDistance(d.left(2).toInt(), CurrentTwoDigitYear()) > 2)
        return false;
    return Modulo11Digit(d.left(8), 2, 9) == Digit(d, 8);
}

bool CheckRecopi(const QString& nRecopi) {
    const QString d = OnlyDigits(nRecopi);
    if (d.size() != 20)
        return false;
    // The last digit is computed over 19 digits, including the first check digit, so both have to
    // match in this order.
    return Modulo11Digit(d.left(18), 1, 18) == Digit(d, 18) &&
           Modulo11Digit(d.left(19), 1, 18) == Digit(d, 19);
}

bool CheckNve(const QString& nve) {
    if (nve.size() != 6)
        return false;
    for (int i = 0; i < 2; ++i) {
        const QChar c = nve[i];
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            return false;
    }
    return IsAllDigits(nve.mid(2));
}

QString MunicipalityName(const QString& uf, int code, const QString& cacheFolder) {
    Q_UNUSED(uf);
    MunicipalityLookup& lookup = Lookup();
    // Set again on each call because an earlier call may have used another folder.
    lookup.SetCacheFile(CacheFile(cacheFolder, lookup));
    return lookup.NameByCode(code);
}

int MunicipalityCode(const QString& name, const QString& uf, const QString& cacheFolder) {
    MunicipalityLookup& lookup = Lookup();
    lookup.SetCacheFile(CacheFile(cacheFolder, lookup));
    return lookup.CodeByName(name, uf);
}

QString CsrtHash(const QString& csrt, const QString& accessKey) {
    // The CSRT comes first, and swapping the two texts changes the hash. The 20 raw digest bytes
    // are encoded, not their hexadecimal text, which gives 28 characters.
    const QByteArray digest =
        QCryptographicHash::hash((csrt + accessKey).toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toBase64());
}

QString IntToZeroPadded(qint64 number, int n) {
    if (n <= 0)
        return QString();
    // With n = 3, 7 gives 007 and 1234 gives 234. FixedWidth in the access key code cuts the other
    // end.
    return (QString(n, QLatin1Char('0')) + QString::number(number)).right(n);
}

QVariant IfThenVariant(bool flag, const QVariant& ifTrue, const QVariant& ifFalse) {
    // Both values are already evaluated by the caller, so neither may depend on the flag to be
    // valid.
    return flag ? ifTrue : ifFalse;
}

} // namespace qv::nfe
