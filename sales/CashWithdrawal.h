#pragma once
#include <QDateTime>
#include <QString>

namespace qv {

class Query;
class Tdm;

// Money taken out of the till of a shop location: a debit of that
// location's cash account ("CX" and the location in two digits, CX01 for
// location 1) in the cash book, and its deletion with a stated reason.
// That till is an account of its own: its rows never enter the balance or
// the report of the main till "CX".
class CashWithdrawal {
public:
    struct Request {
        QDate data;        // the withdrawal date (today)
        QString historico; // the description
        QString valor;     // the amount as typed
        QString local;     // the shop location (status panel 7)
        QString operador;  // the logged-in user
    };
    // A withdrawal row being deleted, as the grid shows it.
    struct Row {
        int codigo = 0;
        QString historico;
        double debito = 0;
    };

    explicit CashWithdrawal(Tdm& dm) : dm_(dm) {}

    // "CX" and the location as a two-digit number. Throws ConversionError
    // ("'x' is not a valid integer value") when the location is no number.
    static QString accountOf(const QString& local);

    // Reopens `dm.financeiro` on the debits of the location's till dated
    // `day`, in date and description order.
    void openDay(const QDate& day, const QString& local);

    // Whether the window records at all: a date, a description and an
    // amount text are all there.
    static bool isComplete(const Request& r);

    // Records the withdrawal in the cash book and its audit row, in one
    // transaction, and reopens the day's withdrawals, the new one among them.
    // The amount and the location are read first: an amount without digits
    // or a location that is no number throws ConversionError, an amount not
    // above zero or past the largest throws AppError naming "Valor R$", and
    // nothing is written.
    void record(const Request& r);

    // Deletes a withdrawal: the audit row with the reason as its note, then
    // the row, in one transaction; then reopens the day's withdrawals.
    void remove(const Row& row, const QString& reason, const QDate& day, const QString& local);

private:
    void writeOnce(const Request& r, const QString& conta, int empresa, double valor);
    void write(const Request& r, const QString& conta, int empresa, double valor);
    Tdm& dm_;
};

} // namespace qv
