#pragma once
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace qv {

class Connection;
class Query;

// The balances of the shop's tills and bank accounts (`contascorrente`),
// kept in one row per account and year (`contascorrente_saldo`): the
// opening balance of the year and the credits and debits of each whole
// month, which the monthly processing writes. Every reader of those rows
// and every walk of an account's running balance goes through here.
//
// The balance before a date is the year row's opening balance, plus the
// months before the date's month, plus the account's movements from the 1st
// of that month to the day before (a part of a month is summed from the cash
// book and never stored). The running balance of a period continues across a
// year end from the start year's row.
//
// A year's opening balance is empty until it is typed or carried from the
// year before ("Iniciar Exercicio"); the monthly processing makes rows
// without one. An account whose books reach before a year (a year row or a
// movement of an earlier year) takes its turn of the year before a month of
// the new year is processed. The row keeps
// whether its opening was carried (`SaldoAntTransportado`): a carried opening
// follows its December when the year before changes, a typed one is the
// clerk's figure. An opening stored before the row kept that counts as typed.
class AccountLedger {
public:
    static QString notRegistered() { return QStringLiteral("Conta não Cadastrada"); }

    explicit AccountLedger(Connection& connection) : conn_(connection) {}

    // The name (`descricao`, unique) of the account of a code (`conta`).
    std::optional<QString> nameOf(const QString& code);
    // The account a box's text names: its name, or its code alone ("CX"),
    // as the clerk knows it from the cash book; every account box reads it
    // so.
    std::optional<QString> codeOf(const QString& typed);
    // Every account name, in the server's order.
    QStringList names();

    // Credits and debits of the account's movements dated from `from` to
    // `to`; no movement counts as 0.
    struct Sums {
        double credit = 0.0;
        double debit = 0.0;
    };
    Sums sums(const QString& account, const QDate& from, const QDate& to);

    // An account's row of one year; a year without a row holds nothing.
    struct YearRow {
        bool found = false;
        bool opened = false;  // an opening balance is stored (empty reads as 0)
        bool carried = false; // ... carried from the year before, not typed
        double SaldoAnt = 0.0;
        std::array<double, 12> cred{}; // cred1 .. cred12
        std::array<double, 12> deb{};  // deb1 .. deb12
        // Months the processing wrote (a month never processed is empty).
        std::array<bool, 12> processed{};
        // The balance at the end of month `month` (1 .. 12): the opening
        // balance plus the credits less the debits of months 1 to `month`;
        // month 0 is the opening balance.
        double balanceAfter(int month) const;
        // December's balance in whole centavos, the figure a year carries.
        double closing() const;
    };
    // Two balances that are the same figure in centavos.
    static bool sameBalance(double a, double b);
    YearRow yearRow(const QString& account, int year);
    // Finds the row of the year or creates it with `openingBalance` (none:
    // the opening stays empty); true when it was created.
    bool ensureYearRow(const QString& account, int year,
                       std::optional<double> openingBalance = std::nullopt);
    // Replaces month `month` (1 .. 12) of the account's year row with the
    // sums, a sum not above 0 stored as 0; a year without a row gets one.
    void storeMonth(const QString& account, int year, int month, const Sums& sums);
    // The months of the account's year whose stored figures are not what
    // the processing would store now: never processed, or processed before
    // a movement of the month came, changed or went. Until they are
    // processed, December's balance is not the year's real one.
    struct MonthsBehind {
        QList<int> unprocessed; // 1 .. 12, in order
        QList<int> changed;
        std::array<Sums, 12> sums{}; // every month's movements as they stand
        // Both, in the order of the year.
        QList<int> all() const;
    };
    MonthsBehind monthsBehind(const QString& account, int year);
    // Stores those months, in order, so that December's balance is the
    // year's real one; returns what they were.
    MonthsBehind processMonthsBehind(const QString& account, int year);
    // Sets the year's opening balance as typed, creating the row when
    // `createWhenMissing` (otherwise a year without a row stays without). The
    // figure already stored, typed again, keeps its origin.
    void setOpeningBalance(const QString& account, int year, double openingBalance,
                           bool createWhenMissing);
    // Carries this year's December balance, which is returned, into the
    // next year's opening, marked carried; the months of the next year
    // already processed stay.
    double startNextYear(const QString& account, int year);
    // December's balance of `year` of each account whose next year has an
    // opening, as it stands: read before the months of `year` change, to see
    // whether the figure carried moved.
    QMap<QString, double> closingsBeforeOpenings(int year);

    // The registered accounts whose year `year` has no opening balance while
    // their books reach before it (a row of an earlier year holds an opening
    // or a month, or a movement of the cash book is dated before the year):
    // their turn of the year was never taken.
    // `closed` are those whose year before has December processed and its
    // own opening (or nothing in the books before it), whose balance can be
    // carried as it stands; `open` the others.
    struct YearTurn {
        QStringList closed;
        QStringList open;
    };
    YearTurn pendingYearTurn(int year);

    // The balance of the account at the start of `start`; a sum of the part
    // of the month that is not above 0 counts as 0.
    double openingBalance(const QString& account, const QDate& start);
    // The balance of every registered account at the end of `day`, that
    // day's movements included: the year row up to the month before, then
    // every movement of the month to the day as it stands (no year row: from
    // 0). One statement for all accounts.
    QMap<QString, double> balancesAt(const QDate& day);

    // Which of the account's rows outside the period lose their stored
    // running balance (`saldoconta` set to 0).
    enum class OutsideRows { Keep, Zero };
    struct Walk {
        double opening = 0.0;
        int rowsZeroed = 0; // outside the period, that held a balance
    };
    // Stores in each movement of the period, in listing order (date,
    // credits before debits, document, key), the account's balance after it.
    // One transaction (joined when the caller holds one).
    Walk runningBalance(const QString& account, const QDate& start, const QDate& end,
                        OutsideRows outside);

    // Opens `rows` on the account's movements of the period in listing order.
    static void openPeriod(Query& rows, const QString& account, const QDate& start,
                           const QDate& end);

private:
    Connection& conn_;
};

} // namespace qv
