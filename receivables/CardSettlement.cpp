/*
 * Settles due card titles one kind at a time and books their sum. A run locks and sums the open
 * titles, marks exactly those codes as paid, then writes the audit row and the cash-book credit
 * from the same rounded total before it commits. The cash-book row goes through the dataset that
 * the data module shares, so that dataset is closed again on both the normal and the failing path.
 */
#include "receivables/CardSettlement.h"
#include "data/AuditRow.h"
#include "data/Tdm.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"

#include <QSqlQuery>

namespace qv {

QString CardSettlement::accountPlanFor(const QString& kind) {
    // A kind other than debit, not just credit, gets the credit plan.
    return kind == codes::PayDebitCard ? QStringLiteral("11101004") : QStringLiteral("11101003");
}

// The braced list is evaluated left to right, so credit is committed before debit starts. An
// exception in the debit run leaves the credit titles settled.
std::vector<CardSettlement::Result> CardSettlement::BaixarCartoes() {
    return {BaixarCartaoTipo(codes::PayCreditCard), BaixarCartaoTipo(codes::PayDebitCard)};
}

CardSettlement::Result CardSettlement::BaixarCartaoTipo(const QString& kind) {
    Result result;
    result.kind = kind;
    const QDate today = Clock::today();
    Connection& conn = dm_.ZConnection1;

    TransactionGuard transaction(conn);
    // The rows summed are the rows settled: lock them first, so a second
    // program waits here and then finds them paid.
    QVariantList codes;
    double total = 0.0;
    {
        QSqlQuery due =
            conn.run(QStringLiteral("SELECT cod, liquido FROM docreceber "
                                    "WHERE pgto IS NULL AND vencto <= ? AND tipo = ? FOR UPDATE"),
                     {today, kind});
        while (due.next()) {
            codes << due.value(0);
            total += due.value(1).toDouble();
        }
    }
    // Adding doubles leaves binary residue: 0.1 + 0.2 gives 0.30000000000000004, which becomes
    // 0.30 here.
    total = RoundHalfAway(total, 2);
    // With no codes the UPDATE below would read "IN ()", which is not valid SQL. A sum of zero or
    // less leaves its titles open, and the result then shows 0 titles. The commit ends the
    // transaction and so frees the row locks.
    if (codes.isEmpty() || total <= 0.0) {
        transaction.commit();
        return result;
    }

    dm_.reopen(dm_.parametros);
    const QString account = dm_.parametros.fieldByName(QStringLiteral("contabanco")).asString();
    const QString plan = accountPlanFor(kind);

    // One placeholder per locked title: three codes give "?,?,?". The values must follow the order
    // of the marks, so account and plan come first and then the codes.
    QStringList marks;
    for (qsizetype i = 0; i < codes.size(); ++i)
        marks << QStringLiteral("?");
    QVariantList values{account, plan};
    values << codes;
    QSqlQuery settled =
        conn.run(QStringLiteral("UPDATE docreceber SET conta = ?, planoconta = ?, pgto = vencto, "
                                "valorpago = liquido WHERE pgto IS NULL AND cod IN (%1)")
                     .arg(marks.join(QLatin1Char(','))),
                 values);
    result.titles = settled.numRowsAffected();
    result.total = total;

    const QString history = QStringLiteral("Vlr ref ") + kind;
    AuditRow audit;
    audit.rotina = AuditRoutine::DocReceber;
    audit.operacao = codes::AuditSettlement;
    audit.historico = history;
    audit.valor = total;
    audit.obs = today.toString(RegionalSettings::current().shortDateFormat);
    audit.writeThroughDataset(dm_);

    Query& cash = dm_.financeiro;
    cash.close();
    cash.clearSql();
    cash.addSql(QStringLiteral("select * from financeiro"));
    cash.addSql(QStringLiteral("where data = :data"));
    cash.param(0).setAsDate(today);
    cash.open();
    cash.insert();
    cash.fieldByName(QStringLiteral("conta")).setAsString(account);
    cash.fieldByName(QStringLiteral("data")).setAsDate(today);
    cash.fieldByName(QStringLiteral("doc")).setAsString(today.toString(QStringLiteral("yyyyMMdd")));
    cash.fieldByName(QStringLiteral("historico")).setAsString(history);
    cash.fieldByName(QStringLiteral("planoconta")).setAsString(plan);
    cash.fieldByName(QStringLiteral("tipo")).setAsString(QStringLiteral("C"));
    cash.fieldByName(QStringLiteral("credito")).setAsFloat(total);
    try {
        // A failed post must not leave the shared dataset in the middle of an insert. The rethrow
        // also keeps the commit below from being reached.
        cash.post();
    } catch (...) {
        cash.cancel();
        cash.close();
        throw;
    }
    cash.close();
    transaction.commit();
    return result;
}

} // namespace qv
