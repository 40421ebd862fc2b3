/*
 * Turns a note's amounts, document numbers, postal codes, telephones and dates into the text the
 * printouts show. The functions return new values and store nothing, but the number text also
 * depends on the regional settings current at the call. A moment goes through ShopClock first and
 * a date text after, because the date texts print whatever reading the QDateTime holds.
 */
#include "nfe/issuing/danfe/DanfeFormats.h"

#include "nfe/model/DocumentChecks.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/TimeZone.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"
#include "platform/report/DisplayMask.h"

namespace qv::nfe {

QString BrazilianNumberText(double value, const QString& mask) {
    QString picture = mask;
    if (picture.startsWith(QLatin1Char(',')))
        picture.prepend(QLatin1Char('#'));
    const QString text = FormatFloat(picture, value);
    // The regional separators become the Brazilian ones.
    const RegionalSettings& rs = RegionalSettings::current();
    QString out;
    out.reserve(text.size());
    // One pass over the characters keeps the two swaps apart: "1,234.50" becomes "1.234,50". Two
    // replacements of the whole text in turn would make both separators the same.
    for (const QChar c : text) {
        if (c == rs.decimalSeparator)
            out += QLatin1Char(',');
        else if (c == rs.thousandSeparator)
            out += QLatin1Char('.');
        else
            out += c;
    }
    return out;
}

QString DecimalMask(int decimals) {
    if (decimals < 1)
        return QStringLiteral("0");
    return QStringLiteral(",0.") + QString(decimals, QLatin1Char('0'));
}

QString FormatCnpjCpf(const QString& number) {
    const QString digits = OnlyDigits(number);
    if (digits.isEmpty())
        return QString();
    if (digits.size() == 14)
        return FormatMaskText(QStringLiteral("99.999.999/9999-99"), digits);
    if (digits.size() == 11)
        return FormatMaskText(QStringLiteral("999.999.999-99"), digits);
    // A number of another length keeps its own punctuation, because the text returned is the
    // trimmed input and not the digits.
    return number.trimmed();
}

QString FormatCep(int cep) {
    if (cep <= 0)
        return QString();
    // The padding restores zeros that an integer cannot hold: 1310100 becomes "01310100" and
    // prints as 01310-100.
    const QString d = QStringLiteral("%1").arg(cep, 8, 10, QLatin1Char('0'));
    return d.left(5) + QLatin1Char('-') + d.mid(5);
}

QString FormatPhone(const QString& phone) {
    const QString d = OnlyDigits(phone);
    switch (d.size()) {
    case 8:
        return d.left(4) + QLatin1Char('-') + d.mid(4);
    case 9:
        return d.left(5) + QLatin1Char('-') + d.mid(5);
    case 10:
        return QStringLiteral("(%1)%2-%3").arg(d.left(2), d.mid(2, 4), d.mid(6));
    case 11:
        return QStringLiteral("(%1)%2-%3").arg(d.left(2), d.mid(2, 5), d.mid(7));
    case 12:
        return QStringLiteral("(%1)%2-%3").arg(d.left(3), d.mid(3, 5), d.mid(8));
    default:
        return phone.trimmed();
    }
}

QString DateText(const QDateTime& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString DateTimeText(const QDateTime& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

QDateTime ShopClock(const TNFe& note, const QDateTime& moment) {
    // An invalid moment comes back as it is, so the date texts can still turn it into an empty
    // string.
    if (!moment.isValid() || moment.timeSpec() == Qt::LocalTime)
        return moment;
    return InShopZone(UFCodeToUF(note.ide.cUF), moment);
}

} // namespace qv::nfe
