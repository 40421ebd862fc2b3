/*
 * Opens a checkout sale under a number drawn from the salesperson's own counter in
 * `fornecedores.ultvenda`. IniciarVenda wraps IniciarVendaOnce in a transaction; inside it
 * drawNumber raises the counter and asks firstFreeNumber to step over numbers already taken, then
 * the leftovers under that number go and the new rows are written. The counter row's lock, held
 * until the commit, keeps two counters from drawing the same number.
 */
#include "sales/SaleOpening.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/locale/NumberFormat.h"
#include "routines/TypedCode.h"

#include <QSqlQuery>

namespace qv {

// The text before the number must match the prefix firstFreeNumber searches by, so a change of
// format has to be made in both.
QString SaleOpening::saleNumber(int codigo, int number) {
    return FormatFloat(QStringLiteral("000"), codigo) + QLatin1Char('-') +
           FormatFloat(QStringLiteral("000000"), number);
}

std::optional<Salesperson> SaleOpening::findSalesperson(const QString& typed) {
    const std::optional<int> code = ParseTypedCode(typed);
    if (!code)
        return std::nullopt;
    Query& f = dm_.fornecedores;
    Tdm::reopenOn(
        f, {QStringLiteral("select * from fornecedores"), QStringLiteral("where codigo = :codigo")},
        {*code});
    if (f.isEmpty())
        return std::nullopt;
    return Salesperson{f.fieldByName(QStringLiteral("codigo")).asInteger(),
                       f.fieldByName(QStringLiteral("apelido")).asString()};
}

// Walks the taken numbers upwards beside a candidate `n`. With `from` 5 and 5, 6 and 8 taken, `n`
// goes to 6, then 7, and stops at 8, giving 7; with none taken, `from` itself comes back.
int SaleOpening::firstFreeNumber(int codigo, int from) {
    // The dash belongs to the prefix, so code 5 ("005-") does not match the sales of another code.
    // SUBSTRING counts from 1: the prefix is 4 long, so the number is read from position 5.
    const QString prefix = FormatFloat(QStringLiteral("000"), codigo) + QLatin1Char('-');
    // The numbers at or after `from` that closed or cancelled sales hold, in
    // order; the first gap among them is free.
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT DISTINCT CAST(SUBSTRING(vendaI, ?) AS UNSIGNED) AS n FROM venda "
                       "WHERE vendaI LIKE ? AND fechada IN (?, ?) "
                       "HAVING n >= ? ORDER BY n"),
        {static_cast<int>(prefix.size()) + 1, prefix + QLatin1Char('%'),
         QString(QLatin1Char(codes::SaleClosed)), QString(QLatin1Char(codes::SaleCancelled)),
         from});
    int n = from;
    while (q.next()) {
        const qlonglong used = q.value(0).toLongLong();
        if (used > n)
            break;
        if (used == n)
            ++n;
    }
    return n;
}

QString SaleOpening::drawNumber(int codigo) {
    Connection& c = dm_.ZConnection1;
    // LAST_INSERT_ID with an argument keeps the new value for this connection, so the SELECT below
    // reads this draw and not another counter's. A null counter counts as 0 and draws 1.
    return RunTransaction(c, [&]() -> QString {
        // The row stays locked until the commit: a second counter drawing for
        // the same salesperson waits here and gets the next number.
        QSqlQuery drawn = c.run(QStringLiteral("UPDATE fornecedores SET ultvenda = "
                                               "LAST_INSERT_ID(COALESCE(ultvenda, 0) + 1) "
                                               "WHERE codigo = ?"),
                                {codigo});
        if (drawn.numRowsAffected() < 1)
            throw AppError(QStringLiteral("Vendedor não Cadastrado"));
        const int drawnNumber = c.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
        const int number = firstFreeNumber(codigo, drawnNumber);
        // When taken numbers were passed over, the counter is moved up to the number really used,
        // so the next draw starts after it.
        if (number != drawnNumber)
            c.run(QStringLiteral("UPDATE fornecedores SET ultvenda = ? WHERE codigo = ?"),
                  {number, codigo});
        return saleNumber(codigo, number);
    });
}

QString SaleOpening::IniciarVenda(const Request& request) {
    return RunTransaction(dm_.ZConnection1, [&] { return IniciarVendaOnce(request); });
}

QString SaleOpening::IniciarVendaOnce(const Request& request) {
    Connection& c = dm_.ZConnection1;
    const int codigo = request.vendedor.codigo;
    // The number comes first because the deletions and insertions below all go by it. No closed or
    // cancelled sale holds it, which is why the items can be deleted without looking at the sale's
    // state.
    const QString vendaI = drawNumber(codigo);

    // What an abandoned open sale under this number left behind.
    c.run(QStringLiteral("DELETE FROM movvenda WHERE vendaI = ?"), {vendaI});
    c.run(QStringLiteral("DELETE FROM venda WHERE vendaI = ? AND fechada = ?"),
          {vendaI, QString(QLatin1Char(codes::SaleOpen))});

    c.run(QStringLiteral("INSERT INTO venda (vendaI, cliente, vendedor, fechada, formapagto, "
                         "data, desconto, local) VALUES (?, 0, ?, ?, ?, ?, 0, ?)"),
          {vendaI, codigo, QString(QLatin1Char(codes::SaleOpen)), QString(codes::PayNotPaid),
           request.data, request.local});

    AuditRow audit;
    audit.rotina = AuditRoutine::Checkout;
    audit.operacao = codes::AuditInsertion;
    audit.historico = QStringLiteral("INICIO VENDA - ") + vendaI;
    audit.favorecido = 0;
    audit.valor = 0;
    audit.obs = request.auditObs;
    audit.writeThroughProcedure(dm_);
    return vendaI;
}

// The value may be lower than numbers in use: the next draw still passes over those of closed and
// cancelled sales.
void SaleOpening::setLastNumber(int codigo, int value) {
    dm_.ZConnection1.run(QStringLiteral("UPDATE fornecedores SET ultvenda = ? WHERE codigo = ?"),
                         {value, codigo});
}

} // namespace qv
