#pragma once
#include <QString>

namespace qv {

// What a cheque printed from the cash book says, label by label: the amount
// in figures between "#" signs, the amount in words over two filler lines
// (69 and 60 characters; words beyond them are not printed, so nothing can
// be added after them), the payee, the shop's city and the date with the
// month's name.
struct ChequeLabels {
    QString qrvalor;
    QString qrlinha1;
    QString qrlinha2;
    QString qrnominal;
    QString qrcidade;
    QString qrdia;
    QString qrmes;
    QString qrano;

    static constexpr int FirstLineLength = 69;
    static constexpr int SecondLineLength = 60;

    // From the amount as shown ("1.234,56") and the date as typed
    // ("dd/mm/yyyy"). Throws when the amount is no amount or is out of the
    // range the words can say.
    static ChequeLabels of(const QString& valorText, const QString& dataText, const QString& city,
                           const QString& payee);
    // The name of the month "01" .. "12"; empty for any other text.
    static QString monthName(const QString& month);
};

} // namespace qv
