/*
 * Builds the texts of a cheque from the amount and date as typed. The date is cut by position and
 * the amount is read back into a number to be put into words, so an unreadable amount throws
 * before any label is returned.
 */
#include "treasury/ChequeLabels.h"
#include "routines/AmountBounds.h"
#include "routines/NumberWords.h"
#include "treasury/MonthCalendar.h"

namespace qv {

QString ChequeLabels::monthName(const QString& month) {
    // Tested before toInt(), which would also take texts such as "+3".
    if (month.size() != 2 || !month.at(0).isDigit() || !month.at(1).isDigit())
        return QString();
    const int m = month.toInt();
    return m >= 1 && m <= 12 ? MonthCalendar::names().at(m - 1) : QString();
}

ChequeLabels ChequeLabels::of(const QString& valorText, const QString& dataText,
                              const QString& city, const QString& payee) {
    ChequeLabels c;
    c.qrvalor = QLatin1Char('#') + valorText + QLatin1Char('#');
    // Positions follow dd/mm/yyyy; a shorter text gives empty pieces.
    c.qrdia = dataText.mid(0, 2);
    c.qrmes = monthName(dataText.mid(3, 2));
    c.qrano = dataText.mid(6, 4);
    c.qrcidade = city;
    const QString words = ValorExtenso(ReadTypedMoney(QStringLiteral("Valor R$"), valorText));
    // Cut by count, even inside a word.
    c.qrlinha1 = words.left(FirstLineLength);
    c.qrlinha2 = words.mid(FirstLineLength, SecondLineLength);
    c.qrnominal = payee;
    return c;
}

} // namespace qv
