/*
 * Records and deletes withdrawals in the cash book, writing an audit entry inside the same
 * RunTransaction call, and then reloads the day's list. record validates the amount and the
 * location first, then goes through write to writeOnce, which fills both rows. The location text
 * is the source of both the empresa number and the conta name, and openDay filters on the two
 * together, so they must come from the same text.
 */
#include "sales/CashWithdrawal.h"
#include "books/CashBookRow.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/core/ConversionError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"

namespace qv {
namespace {

int locationNumber(const QString& local) {
    bool ok = false;
    const int n = local.trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError::notAnInteger(local);
    return n;
}

} // namespace

// Two is a minimum width: "3" gives "CX03" and "123" gives "CX123". A text that is no whole number
// throws.
QString CashWithdrawal::accountOf(const QString& local) {
    return QStringLiteral("CX") +
           QStringLiteral("%1").arg(locationNumber(local), 2, 10, QLatin1Char('0'));
}

void CashWithdrawal::openDay(const QDate& day, const QString& local) {
    const QString conta = accountOf(local);
    // The values follow the order of the placeholders: empresa, data, conta. The debito condition
    // keeps entries without a debit out of the list.
    Tdm::reopenOn(dm_.financeiro,
                  {QStringLiteral("select * from financeiro"),
                   QStringLiteral("where (empresa = :empresa)"),
                   QStringLiteral("and (data = :data)"), QStringLiteral("and (conta = :conta)"),
                   QStringLiteral("and (debito>0)"), QStringLiteral("order by data,historico")},
                  {locationNumber(local), day, conta});
}

// Tests valor for presence only; whether it is an acceptable amount is decided in record.
bool CashWithdrawal::isComplete(const Request& r) {
    return r.data.isValid() && !r.historico.isEmpty() && !r.valor.isEmpty();
}

void CashWithdrawal::record(const Request& r) {
    // Everything that can be refused is read before anything is written.
    // A withdrawal takes money out: none, or a sign that would put money
    // into the till, is a slip of the keyboard.
    const TypedAmount valor = PositiveAmount(QStringLiteral("Valor R$"), r.valor);
    if (!valor.accepted())
        throw AppError(valor.refusal);
    // Read outside the try block: a bad location throws before any write, and the reload in the
    // handler needs a valid one.
    const QString conta = accountOf(r.local);
    const int empresa = locationNumber(r.local);
    try {
        write(r, conta, empresa, valor.value);
    } catch (...) {
        // The day's grid shows what the rollback left.
        openDay(r.data, r.local);
        // Passes the original exception on unchanged once the list is reloaded.
        throw;
    }
    openDay(r.data, r.local);
}

void CashWithdrawal::write(const Request& r, const QString& conta, int empresa, double valor) {
    // writeOnce builds both rows from its arguments, so each run of this callback starts with
    // fresh ones.
    return RunTransaction(dm_.ZConnection1, [&] { return writeOnce(r, conta, empresa, valor); });
}

void CashWithdrawal::writeOnce(const Request& r, const QString& conta, int empresa, double valor) {
    CashBookRow row;
    row.conta = conta;
    row.data = r.data;
    row.historico = r.historico;
    row.tipo = 'D';
    row.amount = valor;
    row.empresa = empresa;
    row.stampOperator = true;
    row.operador = r.operador;
    row.append(dm_);

    AuditRow audit;
    audit.rotina = AuditRoutine::Financeiro;
    audit.operacao = codes::AuditInsertion;
    audit.historico = r.historico;
    audit.valor = valor;
    // A withdrawal's audit entry carries the account here; a deletion's carries the reason.
    audit.obs = conta;
    audit.operador = r.operador;
    audit.writeThroughProcedure(dm_);
}

void CashWithdrawal::remove(const Row& row, const QString& reason, const QDate& day,
                            const QString& local) {
    // The audit entry is filled from the row passed in and written before the delete, so a failure
    // there leaves the delete unreached. The delete matches on codigo alone; day and local serve
    // just the reload.
    RunTransaction(dm_.ZConnection1, [&] {
        AuditRow audit;
        audit.rotina = AuditRoutine::Financeiro;
        audit.operacao = codes::AuditDeletion;
        audit.historico = row.historico;
        audit.valor = row.debito;
        audit.obs = reason;
        audit.writeThroughProcedure(dm_);
        dm_.ZConnection1.run(QStringLiteral("delete from financeiro where codigo = ?"),
                             {row.codigo});
    });
    openDay(day, local);
}

} // namespace qv
