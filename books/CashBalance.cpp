#include "books/CashBalance.h"
#include "data/Tdm.h"
#include "platform/db/Connection.h"
#include "platform/db/TransactionGuard.h"

#include <QSqlQuery>

namespace qv {
namespace {

double amount(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

double CashBalance::openingBalance(const QDate& start) {
    double balance = 0;
    const int month = start.month();
    QSqlQuery year = conn_.run(
        QStringLiteral("select * from contascorrente_saldo where (conta = ?) and (ano = ?)"),
        {account(), QString::number(start.year())});
    if (year.next()) {
        balance = amount(year.value(QStringLiteral("SaldoAnt")));
        for (int m = 1; m < month; ++m)
            balance += amount(year.value(QStringLiteral("cred%1").arg(m))) -
                       amount(year.value(QStringLiteral("deb%1").arg(m)));
    }
    if (start.day() != 1) {
        QSqlQuery part = conn_.run(
            QStringLiteral("select sum(credito) as Credito, sum(debito) as Debito from financeiro "
                           "where (conta = ?) and (data between ? and ?)"),
            {account(), QDate(start.year(), month, 1), start.addDays(-1)});
        if (part.next()) {
            const double in = amount(part.value(0));
            const double out = amount(part.value(1));
            balance += (in > 0 ? in : 0) - (out > 0 ? out : 0);
        }
    }
    return balance;
}

double CashBalance::AtualizarSaldoCaixa(const QDate& start, const QDate& end) {
    TransactionGuard tx(conn_);
    const double opening = openingBalance(start);
    // The running sum in the listing order, written in one statement.
    conn_.run(QStringLiteral("update financeiro f join ("
                             " select codigo, sum(coalesce(credito, 0) - coalesce(debito, 0)) over"
                             " (order by data, tipo, doc, codigo rows unbounded preceding) as moved"
                             " from financeiro where (conta = ?) and (data between ? and ?)) r"
                             " on r.codigo = f.codigo set f.saldoconta = ? + r.moved"),
              {account(), start, end, opening});
    tx.commit();
    return opening;
}

void CashBalance::openPeriod(Query& rows, const QDate& start, const QDate& end) {
    Tdm::reopenOn(rows,
                  {QStringLiteral("select * from financeiro"),
                   QStringLiteral("where (data between :inicio and :fim)"),
                   QStringLiteral("and (conta = :conta)"),
                   QStringLiteral("order by data,tipo,doc,codigo")},
                  {start, end, account()});
}

} // namespace qv
