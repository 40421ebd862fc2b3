/*
 * Rounds and writes numbers by working on strings of decimal digits instead of binary fractions. A
 * double passes through toDigits and toParts, roundParts cuts and carries, and joinParts or
 * formatSection writes the result. RoundDecimalText parses its own text and joins that path at
 * roundParts. FloatToStr stays outside it, since toDigits already rounds to its 15 significant
 * digits. Separators are read from RegionalSettings at each call, while the plain decimal texts
 * keep '.' throughout.
 */
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace qv {
namespace {

// Digits and decimal exponent of a value: value = 0.d1d2d3... * 10^pointPos
// (sign kept apart), trailing zeros dropped. With `significant` 0 the digits
// are the shortest text that reads back as the same double; otherwise the
// value is rounded to that many significant digits.
struct DecimalDigits {
    bool negative = false;
    std::string digits; // no leading zeros, may be empty for zero
    int pointPos = 0;   // digits before the decimal point
};

DecimalDigits toDigits(double value, int significant = 0) {
    DecimalDigits d;
    // Zero, NaN and the infinities leave the digits empty, which toParts writes as "0". Callers
    // that must tell them apart test the value first.
    if (!std::isfinite(value) || value == 0.0)
        return d;
    // The shortest scientific form of a double takes at most 24 characters and the 15-digit form
    // fewer, so the buffer cannot run out.
    char buf[64];
    const auto res = significant > 0 ? std::to_chars(buf, buf + sizeof buf, value,
                                                     std::chars_format::scientific, significant - 1)
                                     : std::to_chars(buf, buf + sizeof buf, value,
                                                     std::chars_format::scientific);
    std::string s(buf, res.ptr);
    if (s[0] == '-') {
        d.negative = true;
        s.erase(0, 1);
    }
    const auto e = s.find('e');
    const int exp = std::stoi(s.substr(e + 1));
    std::string mant = s.substr(0, e);
    mant.erase(std::remove(mant.begin(), mant.end(), '.'), mant.end());
    while (mant.size() > 1 && mant.back() == '0')
        mant.pop_back();
    d.digits = mant;
    // Scientific form has one digit before its point: 12.345 arrives as 1.2345e+01, giving digits
    // "12345" and pointPos 2.
    d.pointPos = exp + 1;
    return d;
}

// A decimal number written out: sign, whole digits and fraction digits.
struct FixedParts {
    bool negative = false;
    std::string intPart;  // at least "0"
    std::string fracPart; // after rounding: exactly `decimals` digits
};

FixedParts toParts(const DecimalDigits& d) {
    FixedParts p;
    p.negative = d.negative;
    const int count = static_cast<int>(d.digits.size());
    // The three cases place the point before, after or inside the digits: 0.00123 has "123" and
    // pointPos -2, so the fraction is "00123"; 1200 has "12" and pointPos 4, so two zeros follow;
    // 12.345 is split after "12".
    if (d.pointPos <= 0) {
        p.intPart = "0";
        p.fracPart = std::string(-d.pointPos, '0') + d.digits;
    } else if (d.pointPos >= count) {
        p.intPart = d.digits + std::string(d.pointPos - count, '0');
    } else {
        p.intPart = d.digits.substr(0, d.pointPos);
        p.fracPart = d.digits.substr(d.pointPos);
    }
    if (p.intPart.empty())
        p.intPart = "0";
    return p;
}

// The one rounding of the program: cuts the fraction to `decimals` digits
// and rounds on the decimal digits themselves, so nothing is lost to binary
// fractions. A negative result that rounds to zero loses its sign.
FixedParts roundParts(FixedParts p, int decimals, HalfRounding half) {
    decimals = std::max(decimals, 0);
    const std::string dropped =
        p.fracPart.size() > static_cast<size_t>(decimals) ? p.fracPart.substr(decimals) : "";
    std::string all =
        p.intPart + p.fracPart.substr(0, std::min<size_t>(decimals, p.fracPart.size()));
    // Padding makes the last `decimals` characters the fraction even when the input had fewer; the
    // split after rounding relies on it.
    all.append(decimals - std::min<size_t>(decimals, p.fracPart.size()), '0');

    bool roundUp = false;
    if (!dropped.empty() && dropped[0] >= '5') {
        // An exact half is a 5 followed by nothing but zeros. For 12.345 to two places, "1234" is
        // kept and "5" dropped: AwayFromZero gives 12.35, while ToEven keeps 12.34 because the
        // last kept digit is even.
        const bool exactHalf =
            dropped[0] == '5' && dropped.find_first_not_of('0', 1) == std::string::npos;
        roundUp = !exactHalf || half == HalfRounding::AwayFromZero || (all.back() - '0') % 2 != 0;
    }
    if (roundUp) {
        int i = static_cast<int>(all.size()) - 1;
        // The carry runs through the nines: 9.995 to two places keeps "999", which becomes "000"
        // and then gains a leading 1, giving 10.00.
        while (i >= 0 && all[i] == '9')
            all[i--] = '0';
        if (i >= 0)
            ++all[i];
        else
            all.insert(all.begin(), '1');
    }
    FixedParts out;
    // Counting from the back keeps the point in place when the carry has added a digit in front.
    out.intPart = all.substr(0, all.size() - decimals);
    out.fracPart = all.substr(all.size() - decimals);
    const auto nz = out.intPart.find_first_not_of('0');
    out.intPart = nz == std::string::npos ? "0" : out.intPart.substr(nz);
    const bool isZero = out.intPart == "0" && all.find_first_not_of('0') == std::string::npos;
    // The sign is judged after rounding, so -0.004 to two places is "0.00".
    out.negative = p.negative && !isZero;
    return out;
}

// Starts from the shortest digits, so 1.005, whose stored binary value lies slightly below it,
// still rounds to 1.01.
FixedParts toFixed(double value, int decimals) {
    return roundParts(toParts(toDigits(value)), decimals, HalfRounding::AwayFromZero);
}

std::string joinParts(const FixedParts& p) {
    std::string text = (p.negative ? "-" : "") + p.intPart;
    if (!p.fracPart.empty())
        text += "." + p.fracPart;
    return text;
}

QString group(const QString& digits, QChar sep) {
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        // A separator goes in where the digits left are a multiple of three: 1234567 is broken
        // before the 2 and the 5. The test on i keeps one from leading the number.
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += digits[i];
    }
    return out;
}

QString formatSection(const QString& picture, double value, bool withSign) {
    // Split the picture into prefix, numeric body and suffix.
    int first = -1, last = -1;
    for (int i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // A picture with no digit place is plain text, and the value does not appear in it.
    if (first < 0)
        return picture;
    // A ',' or '.' directly inside the numeric run belongs to it.
    const QString prefix = picture.left(first);
    const QString body = picture.mid(first, last - first + 1);
    const QString suffix = picture.mid(last + 1);

    const int dot = body.indexOf(QLatin1Char('.'));
    const QString intPic = dot >= 0 ? body.left(dot) : body;
    const QString fracPic = dot >= 0 ? body.mid(dot + 1) : QString();
    const bool grouping = intPic.contains(QLatin1Char(','));
    // Only '0' forces whole digits: "000,000,000" pads 1234 to nine digits and then groups them as
    // "000.001.234".
    const int minInt = intPic.count(QLatin1Char('0'));
    const int maxFrac = fracPic.count(QLatin1Char('0')) + fracPic.count(QLatin1Char('#'));
    int minFrac = 0;
    for (QChar c : fracPic) {
        if (c == QLatin1Char('0'))
            ++minFrac;
        else if (c == QLatin1Char('#'))
            break;
    }

    const FixedParts p = toFixed(value, maxFrac);
    QString intDigits = QString::fromStdString(p.intPart);
    // Without a required whole digit a zero is left out, so 0.5 under "#.##" reads ",5".
    if (intDigits == QLatin1String("0") && minInt == 0)
        intDigits.clear();
    while (intDigits.size() < minInt)
        intDigits.prepend(QLatin1Char('0'));
    QString frac = QString::fromStdString(p.fracPart);
    // Drops the zeros beyond the required places: under "0.0#", 1.5 is rounded to "50" in the
    // fraction and written "1,5".
    while (frac.size() > minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);

    const auto& rs = RegionalSettings::current();
    QString out = grouping ? group(intDigits, rs.thousandSeparator) : intDigits;
    if (!frac.isEmpty())
        out += rs.decimalSeparator + frac;
    if (out.isEmpty())
        out = QStringLiteral("0");
    // The sign comes from the rounded number, so -0.001 under "0.00" shows none.
    if (withSign && p.negative)
        out.prepend(QLatin1Char('-'));
    return prefix + out + suffix;
}

} // namespace

double RoundHalfAway(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    const std::string text = joinParts(toFixed(value, decimals));
    double out = 0;
    // from_chars reads '.' whatever the locale, matching the point joinParts writes.
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

QString FormatFixed(double value, int decimals) {
    return QString::fromStdString(joinParts(toFixed(value, decimals)));
}

QString ShortestDecimalText(double value) {
    if (!std::isfinite(value))
        return QString();
    return QString::fromStdString(joinParts(toParts(toDigits(value))));
}

QString RoundDecimalText(const QString& text, int decimals, HalfRounding half) {
    FixedParts p;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        p.negative = text[i++] == QLatin1Char('-');
    bool point = false;
    bool digits = false;
    for (; i < text.size(); ++i) {
        // A character outside Latin-1 becomes 0 here and so ends in the refusal below.
        const char c = text[i].toLatin1();
        if (c >= '0' && c <= '9') {
            (point ? p.fracPart : p.intPart) += c;
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return QString();
        }
    }
    // A sign or point alone is refused, while ".5" and "5." pass because they have a digit.
    if (!digits)
        return QString();
    if (p.intPart.empty())
        p.intPart = "0";
    return QString::fromStdString(joinParts(roundParts(p, decimals, half)));
}

const QString& MoneyPicture() {
    static const QString picture = QStringLiteral("#,##0.00");
    return picture;
}

QString FormatMoney(double value) {
    return FormatFloat(MoneyPicture(), value);
}

QString FormatFloat(const QString& picture, double value) {
    const QStringList sections = picture.split(QLatin1Char(';'));
    // The zero section is tried before the negative one, so a tiny negative such as -1e-16 counts
    // as zero. An empty section falls through to the first.
    if (sections.size() >= 3 && RoundHalfAway(value, 15) == 0.0 && !sections[2].isEmpty())
        return formatSection(sections[2], 0.0, false);
    // The negative section gets the value without its sign, since its own picture says how a
    // negative looks.
    if (sections.size() >= 2 && value < 0 && !sections[1].isEmpty())
        return formatSection(sections[1], -value, false);
    return formatSection(sections[0], value, true);
}

QString FloatToStr(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Zero must leave here, because the code below reads digits[0] and toDigits gives none for it.
    if (value == 0)
        return QStringLiteral("0");

    // Fifteen significant digits, the precision the shop's screens have
    // always shown: 0.1 + 0.2 reads "0,3".
    const DecimalDigits d = toDigits(value, 15);
    const std::string& digits = d.digits;
    const int exponent = d.pointPos - 1;

    const QChar sep = RegionalSettings::current().decimalSeparator;
    QString result = value < 0 ? QStringLiteral("-") : QString();
    // The exponent is that of the rounded digits: 999999999999999.9 rounds up to "1E15", while
    // 0.00001 has exponent -5 and stays in plain notation.
    if (exponent >= 15 || exponent < -5) {
        result += QLatin1Char(digits[0]);
        if (digits.size() > 1)
            result += sep + QString::fromLatin1(digits.substr(1));
        result += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent >= 0) {
        const auto wholeDigits = static_cast<std::size_t>(exponent) + 1;
        // Zeros lost in toDigits are put back: 1200 has digits "12" and four whole places, so two
        // are added.
        if (digits.size() <= wholeDigits) {
            result +=
                QString::fromLatin1(digits) +
                QString(static_cast<qsizetype>(wholeDigits - digits.size()), QLatin1Char('0'));
        } else {
            result += QString::fromLatin1(digits.substr(0, wholeDigits)) + sep +
                      QString::fromLatin1(digits.substr(wholeDigits));
        }
    } else {
        // 0.00025 has exponent -4, so three zeros stand between the separator and "25".
        result += QLatin1Char('0') + QString(sep) + QString(-exponent - 1, QLatin1Char('0')) +
                  QString::fromLatin1(digits);
    }
    return result;
}

std::optional<double> StrToFloat(const QString& text) {
    QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    const QChar dec = RegionalSettings::current().decimalSeparator;
    // Thousand separators are not removed: with the Brazilian settings "1.234,56" becomes
    // "1.234.56" and is refused, while "1.234" reads as 1.234.
    if (dec != QLatin1Char('.')) {
        if (s.contains(dec))
            s.replace(dec, QLatin1Char('.'));
    }
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace qv
