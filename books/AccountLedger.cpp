#include "books/AccountLedger.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/Connection.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/NumberFormat.h"

#include <QSqlQuery>
#include <algorithm>

namespace qv {
namespace {

double amount(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

QString yearText(int year) {
    return QString::number(year);
}

} // namespace

namespace {

// The first column of the first row of an account lookup by one value.
std::optional<QString> lookup(Connection& conn, const QString& sql, const QString& value) {
    if (value.isEmpty())
        return std::nullopt;
    QSqlQuery q = conn.run(sql, {value});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

} // namespace

std::optional<QString> AccountLedger::nameOf(const QString& code) {
    return lookup(conn_,
                  QStringLiteral("SELECT descricao FROM contascorrente WHERE conta = ? LIMIT 1"),
                  code);
}

std::optional<QString> AccountLedger::codeOf(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // A name that is also another account's code is the named account.
    QSqlQuery q = conn_.run(QStringLiteral("SELECT conta FROM contascorrente "
                                           "WHERE descricao = ? OR conta = ? "
                                           "ORDER BY descricao = ? DESC LIMIT 1"),
                            {text, text, text});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

QStringList AccountLedger::names() {
    QStringList out;
    QSqlQuery q = conn_.run(QStringLiteral("SELECT descricao FROM contascorrente"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

AccountLedger::Sums AccountLedger::sums(const QString& account, const QDate& from,
                                        const QDate& to) {
    Sums s;
    QSqlQuery q = conn_.run(
        QStringLiteral("select sum(credito) as Credito, sum(debito) as Debito from financeiro "
                       "where (conta = ?) and (data between ? and ?)"),
        {account, from, to});
    if (q.next()) {
        s.credit = amount(q.value(0));
        s.debit = amount(q.value(1));
    }
    return s;
}

double AccountLedger::YearRow::balanceAfter(int month) const {
    double balance = SaldoAnt;
    for (int m = 0; m < month && m < 12; ++m)
        balance += cred[m] - deb[m];
    return balance;
}

double AccountLedger::YearRow::closing() const {
    return RoundHalfAway(balanceAfter(12), 2);
}

bool AccountLedger::sameBalance(double a, double b) {
    return RoundHalfAway(a, 2) == RoundHalfAway(b, 2);
}

namespace {
// The year row's columns as the statement read them (a left join gives
// nulls, which read as 0).
AccountLedger::YearRow yearRowOf(const QSqlQuery& q) {
    AccountLedger::YearRow row;
    row.found = true;
    row.opened = !q.value(QStringLiteral("SaldoAnt")).isNull();
    row.carried = row.opened && q.value(QStringLiteral("SaldoAntTransportado")).toBool();
    row.SaldoAnt = amount(q.value(QStringLiteral("SaldoAnt")));
    for (int m = 1; m <= 12; ++m) {
        const QVariant cred = q.value(QStringLiteral("cred%1").arg(m));
        const QVariant deb = q.value(QStringLiteral("deb%1").arg(m));
        row.cred[m - 1] = amount(cred);
        row.deb[m - 1] = amount(deb);
        row.processed[m - 1] = !cred.isNull() || !deb.isNull();
    }
    return row;
}
} // namespace

AccountLedger::YearRow AccountLedger::yearRow(const QString& account, int year) {
    QSqlQuery q = conn_.run(
        QStringLiteral("select * from contascorrente_saldo where (conta = ?) and (ano = ?)"),
        {account, yearText(year)});
    return q.next() ? yearRowOf(q) : YearRow{};
}

bool AccountLedger::ensureYearRow(const QString& account, int year,
                                  std::optional<double> openingBalance) {
    // The key (conta, ano) keeps one row per year: a row already there
    // stays as it is.
    return conn_
               .run(QStringLiteral("INSERT IGNORE INTO contascorrente_saldo (conta, ano, SaldoAnt) "
                                   "VALUES (?, ?, ?)"),
                    {account, yearText(year),
                     openingBalance ? QVariant(*openingBalance) : QVariant()})
               .numRowsAffected() > 0;
}

namespace {
// A month's sums as the processing stores them: a sum not above 0 as 0.
AccountLedger::Sums asStored(const AccountLedger::Sums& sums) {
    return {sums.credit > 0 ? sums.credit : 0.0, sums.debit > 0 ? sums.debit : 0.0};
}
} // namespace

void AccountLedger::storeMonth(const QString& account, int year, int month, const Sums& sums) {
    if (month < 1 || month > 12)
        throw AppError(QStringLiteral("Mês inválido: %1").arg(month));
    const auto [credit, debit] = asStored(sums);
    conn_.run(QStringLiteral("insert into contascorrente_saldo (conta, ano, deb%1, cred%1) "
                             "values (?, ?, ?, ?) "
                             "on duplicate key update deb%1 = values(deb%1), "
                             "cred%1 = values(cred%1)")
                  .arg(month),
              {account, yearText(year), debit, credit});
}

QList<int> AccountLedger::MonthsBehind::all() const {
    QList<int> months = unprocessed + changed;
    std::sort(months.begin(), months.end());
    return months;
}

AccountLedger::MonthsBehind AccountLedger::monthsBehind(const QString& account, int year) {
    MonthsBehind behind;
    // The year's movements month by month, in one statement.
    QSqlQuery q = conn_.run(
        QStringLiteral("select month(data), sum(credito), sum(debito) from financeiro "
                       "where (conta = ?) and (data between ? and ?) group by month(data)"),
        {account, QDate(year, 1, 1), QDate(year, 12, 31)});
    while (q.next())
        if (const int m = q.value(0).toInt(); m >= 1 && m <= 12)
            behind.sums[m - 1] = {amount(q.value(1)), amount(q.value(2))};
    const YearRow row = yearRow(account, year);
    for (int m = 1; m <= 12; ++m) {
        const Sums now = asStored(behind.sums[m - 1]);
        if (!row.processed[m - 1])
            behind.unprocessed << m;
        else if (!sameBalance(row.cred[m - 1], now.credit) ||
                 !sameBalance(row.deb[m - 1], now.debit))
            behind.changed << m;
    }
    return behind;
}

AccountLedger::MonthsBehind AccountLedger::processMonthsBehind(const QString& account, int year) {
    const MonthsBehind behind = monthsBehind(account, year);
    for (const int month : behind.all())
        storeMonth(account, year, month, behind.sums[month - 1]);
    return behind;
}

void AccountLedger::setOpeningBalance(const QString& account, int year, double openingBalance,
                                      bool createWhenMissing) {
    TransactionGuard tx(conn_);
    if (!createWhenMissing || !ensureYearRow(account, year, openingBalance))
        // The origin is set first, against the figure stored before: saving
        // the account with the opening shown leaves a carried one carried.
        conn_.run(QStringLiteral("update contascorrente_saldo set SaldoAntTransportado = "
                                 "(SaldoAntTransportado and round(SaldoAnt, 2) <=> round(?, 2)), "
                                 "SaldoAnt = ? where (conta = ?) and (ano = ?)"),
                  {openingBalance, openingBalance, account, yearText(year)});
    tx.commit();
}

double AccountLedger::startNextYear(const QString& account, int year) {
    // December's balance as the window shows it, in whole centavos.
    const double december = yearRow(account, year).closing();
    // A month of the new year processed before its start keeps its sums.
    conn_.run(QStringLiteral("insert into contascorrente_saldo (conta, ano, SaldoAnt, "
                             "SaldoAntTransportado) values (?, ?, ?, 1) on duplicate key update "
                             "SaldoAnt = values(SaldoAnt), SaldoAntTransportado = 1"),
              {account, yearText(year + 1), december});
    return december;
}

QMap<QString, double> AccountLedger::closingsBeforeOpenings(int year) {
    QMap<QString, double> closings;
    QSqlQuery q = conn_.run(
        QStringLiteral("select n.conta as Conta, s.* from contascorrente_saldo n "
                       "left join contascorrente_saldo s on s.conta = n.conta and s.ano = ? "
                       "where n.ano = ? and n.SaldoAnt is not null"),
        {yearText(year), yearText(year + 1)});
    // A year without a row closes at 0.
    while (q.next())
        closings.insert(q.value(QStringLiteral("Conta")).toString(), yearRowOf(q).closing());
    return closings;
}

namespace {

// Whether the account `c.conta` has anything in the books before a year
// (bound twice: the year, then its 1st of January): a row of an earlier year
// that holds an opening or a month the processing wrote, or a movement of
// the cash book dated before it, processed or not. A row made only by
// looking at a year holds nothing.
QString booksBefore() {
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("r.cred%1, r.deb%1").arg(m);
    return QStringLiteral("(exists (select 1 from contascorrente_saldo r where r.conta = c.conta "
                          "and r.ano < ? and (r.SaldoAnt is not null or coalesce(%1) is not null)) "
                          "or exists (select 1 from financeiro f where f.conta = c.conta "
                          "and f.data < ?))")
        .arg(months.join(QStringLiteral(", ")));
}

} // namespace

AccountLedger::YearTurn AccountLedger::pendingYearTurn(int year) {
    YearTurn turn;
    // A locking read of the accounts and their year rows (the subqueries
    // read without locks: the cash book stays free to take movements): a
    // second terminal processing the same year waits here and then finds
    // the openings carried, so none is carried twice. The year before's
    // December can be carried as it stands only when it was processed and
    // that year has its own opening, or needs none.
    QSqlQuery q = conn_.run(
        QStringLiteral("select c.conta, (p.cred12 is not null or p.deb12 is not null) and "
                       "(p.SaldoAnt is not null or not %1) from contascorrente c "
                       "left join contascorrente_saldo p on p.conta = c.conta and p.ano = ? "
                       "left join contascorrente_saldo s on s.conta = c.conta and s.ano = ? "
                       "where s.SaldoAnt is null and %1 order by c.conta for update")
            .arg(booksBefore()),
        {yearText(year - 1), QDate(year - 1, 1, 1), yearText(year - 1), yearText(year),
         yearText(year), QDate(year, 1, 1)});
    while (q.next())
        (q.value(1).toBool() ? turn.closed : turn.open) << q.value(0).toString();
    return turn;
}

double AccountLedger::openingBalance(const QString& account, const QDate& start) {
    double balance = yearRow(account, start.year()).balanceAfter(start.month() - 1);
    if (start.day() != 1) {
        const Sums part = sums(account, QDate(start.year(), start.month(), 1), start.addDays(-1));
        balance += (part.credit > 0 ? part.credit : 0) - (part.debit > 0 ? part.debit : 0);
    }
    return balance;
}

QMap<QString, double> AccountLedger::balancesAt(const QDate& day) {
    QMap<QString, double> balances;
    QSqlQuery q = conn_.run(
        QStringLiteral("select c.conta as Conta, s.*, m.Credito, m.Debito from contascorrente c "
                       "left join contascorrente_saldo s on s.conta = c.conta and s.ano = ? "
                       "left join (select conta, sum(credito) as Credito, sum(debito) as Debito "
                       "from financeiro where data between ? and ? group by conta) m "
                       "on m.conta = c.conta"),
        {yearText(day.year()), QDate(day.year(), day.month(), 1), day});
    while (q.next())
        balances[q.value(QStringLiteral("Conta")).toString()] +=
            yearRowOf(q).balanceAfter(day.month() - 1) +
            amount(q.value(QStringLiteral("Credito"))) - amount(q.value(QStringLiteral("Debito")));
    return balances;
}

AccountLedger::Walk AccountLedger::runningBalance(const QString& account, const QDate& start,
                                                  const QDate& end, OutsideRows outside) {
    TransactionGuard tx(conn_);
    Walk walk;
    if (outside == OutsideRows::Zero)
        // Only rows that hold a balance are written: after the first
        // statement of an account, those of the period printed last.
        walk.rowsZeroed =
            conn_
                .run(QStringLiteral("update financeiro set saldoconta = 0 where (conta = ?) and "
                                    "(data is null or data < ? or data > ?) and "
                                    "not (saldoconta <=> 0)"),
                     {account, start, end})
                .numRowsAffected();
    walk.opening = openingBalance(account, start);
    // The running sum in the listing order, written in one statement.
    conn_.run(QStringLiteral("update financeiro f join ("
                             " select codigo, sum(coalesce(credito, 0) - coalesce(debito, 0)) over"
                             " (order by data, tipo, doc, codigo rows unbounded preceding) as moved"
                             " from financeiro where (conta = ?) and (data between ? and ?)) r"
                             " on r.codigo = f.codigo set f.saldoconta = ? + r.moved"),
              {account, start, end, walk.opening});
    tx.commit();
    return walk;
}

void AccountLedger::openPeriod(Query& rows, const QString& account, const QDate& start,
                               const QDate& end) {
    Tdm::reopenOn(rows,
                  {QStringLiteral("select * from financeiro"),
                   QStringLiteral("where (data between :inicio and :fim)"),
                   QStringLiteral("and (conta = :conta)"),
                   QStringLiteral("order by data,tipo,doc,codigo")},
                  {start, end, account});
}

} // namespace qv
