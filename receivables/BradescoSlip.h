#pragma once
#include <QDate>
#include <QString>
#include <optional>

namespace qv {

// Bank collection slip of bank 237 by the FEBRABAN standard: the bank's
// title number with its check digit, the 44-digit barcode and the 47-digit
// typeable line. Pure: every piece is computed from the values handed in.
namespace BradescoSlip {

// The collecting account as the bank knows it.
struct Account {
    int carteira = 0;
    int agencia = 0;
    QString agenciad;
    qint64 contacorrente = 0;
    QString contacorrented;
};

// What one slip stores on its title.
struct Slip {
    QString agenciaCC;     // branch + digit + account + digit
    QString nossoNumero;   // wallet (2) + number (11) + check character
    QString codbarra;      // 44 digits
    QString linhaDigitada; // 47 digits
};

// Check character of the 13 digits wallet + number: "0" to "9" or "P".
QChar nossoNumeroDigit(const QString& walletAndNumber);
// Wallet as two digits, number as eleven and the check character.
QString nossoNumero(int wallet, qint64 number);
// Days from 03/07/2000 plus 1000; from 22/02/2025 the count starts again
// at 1000, as the banks agreed when the four digits ran out. Empty for a
// date before the base date.
QString dueFactor(const QDate& due);
// The amount in cents, ten digits.
QString valueField(double net);
// General check digit of the 43 barcode digits without it.
QChar barcodeDigit(const QString& digits43);
// Modulo-10 check digit of a typeable-line field.
QChar fieldDigit(const QString& field);
// The typeable line of a 44-digit barcode.
QString typeableLine(const QString& barcode);

// The whole slip for a title, or the reason it cannot be encoded (a due
// date before the base date, a piece wider than its place in the layout).
struct Result {
    std::optional<Slip> slip;
    QString error;
};
Result build(const Account& account, qint64 number, const QDate& due, double net);

} // namespace BradescoSlip
} // namespace qv
