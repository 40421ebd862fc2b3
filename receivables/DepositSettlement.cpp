/*
 * Settles the open titles of one kind and books their sum. settle() does the work from a Request;
 * deposit() and BaixarCartaoTipo() only fill one in, with their own period, plan and texts.
 * BaixarCartoes() looks for due card titles without locking, and only if it finds one runs both
 * card kinds inside a single outer transaction, in which settle() makes its own RunTransaction
 * call.
 */
#include "receivables/DepositSettlement.h"
#include "books/CashBookRow.h"
#include "data/AuditRow.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/locale/Clock.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"

#include <QSqlQuery>

namespace qv {

namespace {
const QString kCreditCardPlan = QStringLiteral("11101003");
const QString kDebitCardPlan = QStringLiteral("11101004");
} // namespace

QString DepositSettlement::cardPlanFor(const QString& kind) {
    // Unlike depositPlanFor(), this gives the credit plan for a kind that is not debit; there, an
    // unknown kind yields an empty plan.
    return kind == codes::PayDebitCard ? kDebitCardPlan : kCreditCardPlan;
}

QString DepositSettlement::depositPlanFor(const QString& kind) {
    if (kind == codes::PayCreditCard)
        return kCreditCardPlan;
    if (kind == codes::PayDebitCard)
        return kDebitCardPlan;
    return QString();
}

DepositSettlement::Result DepositSettlement::settle(const Request& r) {
    Result result;
    result.kind = r.kind;
    Connection& conn = dm_.ZConnection1;

    // The SQL text, the codes and the sum are local to the body, so a repeated run would build
    // them afresh.
    return RunTransaction(conn, [&]() -> DepositSettlement::Result {
        // The rows summed are the rows settled: lock them first, so a second
        // run waits here and then finds them paid.
        QString where = QStringLiteral("WHERE pgto IS NULL AND tipo = ? AND vencto <= ?");
        QVariantList values{r.kind, r.to};
        // The condition and its value are added together, so marks and values stay equal in
        // number. Both bounds are inclusive: 1 to 31 March takes in titles due on either day.
        if (r.from.isValid()) {
            where += QStringLiteral(" AND vencto >= ?");
            values << r.from;
        }
        QVariantList codes;
        double total = 0.0;
        {
            QSqlQuery due = conn.run(QStringLiteral("SELECT cod, liquido FROM docreceber ") +
                                         where + QStringLiteral(" FOR UPDATE"),
                                     values);
            while (due.next()) {
                codes << due.value(0);
                total += due.value(1).toDouble();
            }
        }
        total = RoundHalfAway(total, 2);
        // No title, or a sum of zero or less, ends the run before any write, with only the kind
        // filled in. It also keeps an empty "IN ()" out of the UPDATE.
        if (codes.isEmpty() || total <= 0.0) {
            return result;
        }

        const QString account = ShopParameters::read(conn).contabanco;
        QStringList marks;
        for (qsizetype i = 0; i < codes.size(); ++i)
            marks << QStringLiteral("?");
        // Account and plan fill the SET marks, so they must come before the codes that fill the IN
        // list.
        QVariantList update{account, r.plan};
        update << codes;
        result.titles =
            conn.run(QStringLiteral(
                         "UPDATE docreceber SET conta = ?, planoconta = ?, pgto = vencto, "
                         "valorpago = liquido WHERE pgto IS NULL AND cod IN (%1)")
                         .arg(marks.join(QLatin1Char(','))),
                     update)
                .numRowsAffected();
        result.total = total;

        AuditRow audit;
        audit.rotina = AuditRoutine::DocReceber;
        audit.operacao = codes::AuditSettlement;
        audit.historico = r.history;
        audit.valor = total;
        audit.obs = r.auditNote;
        audit.writeThroughDataset(dm_);

        CashBookRow credit;
        credit.conta = account;
        credit.data = r.creditDate;
        // A credit dated 31 March 2024 gets the document "20240331".
        credit.doc = r.creditDate.toString(QStringLiteral("yyyyMMdd"));
        credit.historico = r.history;
        credit.planoconta = r.plan;
        credit.amount = total;
        credit.append(dm_);
        return result;
    });
}

DepositSettlement::Result DepositSettlement::deposit(const QString& kindText, const QDate& from,
                                                     const QDate& to) {
    Request r;
    // The code is the first two characters: "CC - CARTAO" gives "CC". The history below keeps the
    // whole text.
    r.kind = kindText.left(2);
    r.from = from;
    r.to = to;
    r.plan = depositPlanFor(r.kind);
    r.history = QStringLiteral("Vlr ref ") + kindText;
    // The credit is dated at the end of the period, not on the day of the run.
    r.creditDate = to;
    r.auditNote = TextOfDate(to);
    return settle(r);
}

std::vector<DepositSettlement::Result> DepositSettlement::BaixarCartoes() {
    // Most logins find no card title due: one look without locks spares the
    // locking settlements and their transactions.
    Connection& conn = dm_.ZConnection1;
    // This look only decides whether to go on. settle() selects again under lock, so a title paid
    // by another program in between is simply not found there.
    if (!conn.run(QStringLiteral("SELECT 1 FROM docreceber WHERE pgto IS NULL AND tipo IN (?, ?) "
                                 "AND vencto <= ? LIMIT 1"),
                  {codes::PayCreditCard, codes::PayDebitCard, Clock::today()})
             .next()) {
        // The same two entries in the same order as a full run, with zero titles and totals, so
        // callers can read both answers alike.
        std::vector<Result> none(2);
        none[0].kind = codes::PayCreditCard;
        none[1].kind = codes::PayDebitCard;
        return none;
    }
    // Both kinds in one transaction.
    return RunTransaction(conn, [&] {
        return std::vector<Result>{BaixarCartaoTipo(codes::PayCreditCard),
                                   BaixarCartaoTipo(codes::PayDebitCard)};
    });
}

DepositSettlement::Result DepositSettlement::BaixarCartaoTipo(const QString& kind) {
    // The shop's day: on a machine kept on UTC the evening of a month's
    // last day is already the next month, whose vouchers are not yet due.
    const QDate today = Clock::today();
    Request r;
    r.kind = kind;
    // The start date stays unset and therefore invalid, which makes settle() drop the lower bound:
    // overdue titles of any age are included.
    r.to = today;
    r.plan = cardPlanFor(kind);
    r.history = QStringLiteral("Vlr ref ") + kind;
    r.creditDate = today;
    r.auditNote = TextOfDate(today);
    return settle(r);
}

} // namespace qv
