/*
 * Turns the typed request into a checked selection, stores the running balances of its movements
 * and then opens those movements for listing. The order matters: the rows are read after the
 * update, so they carry the new `saldoplanoconta`. Both statements take their condition from
 * `selection`, which keeps the movements written and the movements listed the same. `openingOf`
 * and `exportXlsx` then work from the opened rows alone, without another query.
 */
#include "treasury/TrialBalance.h"
#include "books/PlanAccountRule.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/files/XlsxWriter.h"
#include "treasury/ChartOfAccounts.h"
#include "treasury/MonthCalendar.h"

namespace qv {

// Appends to `values` in the order the placeholders appear: first day, last day, then the code if
// there is one. For alias x, March 2024 and prefix 31, unnamed, it gives "(x.data between ? and ?)
// and (x.planoconta like ?)" with the month's two dates and "31%".
QString TrialBalance::selection(const Prepared& p, const QString& alias, QVariantList& values,
                                bool named) {
    const QString a = alias + QLatin1Char('.');
    QString where = named ? QStringLiteral("(%1data between :inicio and :fim)").arg(a)
                          : QStringLiteral("(%1data between ? and ?)").arg(a);
    values << MonthCalendar::firstDay(p.year, p.month) << MonthCalendar::lastDay(p.year, p.month);
    if (!p.prefix.isEmpty()) {
        where += QStringLiteral(" and (%1planoconta like %2)")
                     .arg(a, named ? QStringLiteral(":conta") : QStringLiteral("?"));
        values << p.prefix + QLatin1Char('%');
    } else if (!p.codigo.isEmpty()) {
        where += QStringLiteral(" and (%1planoconta = %2)")
                     .arg(a, named ? QStringLiteral(":conta") : QStringLiteral("?"));
        values << p.codigo;
    }
    return where;
}

// Each early return comes before the update and before `rows` is touched, so a caller must look at
// `outcome` before using them. `Incomplete` carries no message; the other refusals do.
TrialBalance::Prepared TrialBalance::prepare(const TrialBalanceRequest& request, Query& rows) {
    Prepared p;
    if (request.mes.trimmed().isEmpty() || request.ano.trimmed().isEmpty()) {
        p.outcome = Outcome::Incomplete;
        return p;
    }
    const auto month = MonthCalendar::month(request.mes);
    const auto year = MonthCalendar::year(request.ano);
    // Either value failing to parse ends here, so an unreadable year also gives `InvalidMonth`.
    if (!month || !year) {
        p.outcome = Outcome::InvalidMonth;
        p.message = QStringLiteral("Mês Inválido");
        return p;
    }
    p.month = *month;
    p.year = *year;
    p.prefix = ChartOfAccounts::digitsOf(request.contaResumida);
    // A chosen account is checked even when a short code is present: a refused account stops the
    // request, although `selection` would let the prefix take precedence over its code.
    if (!request.planoconta.isEmpty()) {
        PlanAccountRule rule(dm_);
        const PlanAccountRule::Check check = rule.check(request.planoconta);
        if (check != PlanAccountRule::Check::Accepted) {
            p.outcome = check == PlanAccountRule::Check::NotFound ? Outcome::UnknownAccount
                                                                  : Outcome::NotPosting;
            p.message = PlanAccountRule::message(check);
            return p;
        }
        p.codigo = rule.codeOf(request.planoconta);
    }
    // Needs month, year, prefix and code already filled in, since the update builds its condition
    // from them.
    p.updated = UpdatePlanRunningBalance(p);
    p.title = QStringLiteral("Balancete - %1/%2").arg(p.month).arg(p.year);
    p.shop = ShopParameters::heading(dm_.ZConnection1, session().tradeName());

    QVariantList values;
    const QString where = selection(p, QStringLiteral("F"), values, true);
    // Each row brings its account's `saldoant` and all twelve credit and debit pairs, from which
    // the opening balance can be worked out for any month.
    QStringList accountColumns{QStringLiteral("P.chave"), QStringLiteral("P.saldoant")};
    for (int m = 1; m <= 12; ++m)
        accountColumns << QStringLiteral("P.cred%1").arg(m) << QStringLiteral("P.deb%1").arg(m);
    Tdm::reopenOn(rows,
                  {QStringLiteral("select F.*, %1").arg(accountColumns.join(QStringLiteral(", "))),
                   QStringLiteral("from financeiro F join planocontas P on (F.planoconta = "
                                  "P.codigo)"),
                   QStringLiteral("where ") + where,
                   QStringLiteral("order by F.planoconta, F.data, F.tipo, F.doc, F.codigo")},
                  values);
    return p;
}

// The inner query adds credits less debits cumulatively within each plan code, on top of the
// opening balance: from 100.00, a credit of 50.00 and then a debit of 30.00 store 150.00 and
// 120.00. Null amounts count as zero. The sort must match the one in `prepare`, or the balances
// would not follow the printed lines. The inner join skips movements whose plan code has no
// account, as the listing does.
int TrialBalance::UpdatePlanRunningBalance(const Prepared& p) {
    QVariantList values;
    const QString where = selection(p, QStringLiteral("x"), values, false);
    return RunTransaction(dm_.ZConnection1, [&]() -> int {
        // Each plan code starts from its own account's opening balance of the
        // month and runs in the order the listing prints.
        const int n =
            dm_.ZConnection1
                .run(QStringLiteral("update financeiro f join ("
                                    " select x.codigo, %1 + sum(coalesce(x.credito, 0) -"
                                    " coalesce(x.debito, 0)) over (partition by x.planoconta"
                                    " order by x.data, x.tipo, x.doc, x.codigo rows unbounded"
                                    " preceding) as saldo"
                                    " from financeiro x join planocontas p on (x.planoconta ="
                                    " p.codigo) where %2) r on r.codigo = f.codigo"
                                    " set f.saldoplanoconta = r.saldo")
                         .arg(ChartOfAccounts::openingExpression(p.month, QStringLiteral("p")),
                              where),
                     values)
                .numRowsAffected();
        return n;
    });
}

// A column that is absent or null counts as zero.
double TrialBalance::openingOf(const Query& rows, int month) {
    const auto amount = [&rows](const QString& column) {
        Field* f = rows.findField(column);
        return f && !f->isNull() ? f->asFloat() : 0.0;
    };
    PlanAccount a;
    a.saldoant = amount(QStringLiteral("saldoant"));
    // Columns are numbered from 1 and the arrays from 0, so `cred3` goes to `cred[2]`. All twelve
    // months are loaded whichever month is asked for.
    for (int m = 1; m <= 12; ++m) {
        a.cred[m - 1] = amount(QStringLiteral("cred%1").arg(m));
        a.deb[m - 1] = amount(QStringLiteral("deb%1").arg(m));
    }
    return a.openingOf(month);
}

void TrialBalance::exportXlsx(Query& rows, const QString& title, const QString& path) {
    XlsxWriter book(path);
    book.writeText(1, 1, title);
    const QStringList headings{QStringLiteral("DATA"),           QStringLiteral("HISTÓRICO"),
                               QStringLiteral("DOCUMENTO"),      QStringLiteral("C / C"),
                               QStringLiteral("ENTRADA"),        QStringLiteral("SAÍDA"),
                               QStringLiteral("PLANO DE CONTAS")};
    for (int c = 0; c < headings.size(); ++c)
        book.writeText(2, c + 1, headings[c]);
    const XlsxStyle money{QStringLiteral("#,##0.00")};
    int row = 3;
    // Starts from the first row wherever the cursor stood. With no movements, the title and
    // headings are still written.
    for (rows.first(); !rows.eof(); rows.next(), ++row) {
        const auto text = [&rows](const char* column) {
            return rows.fieldByName(QLatin1String(column)).asString();
        };
        const QDate data = rows.fieldByName(QStringLiteral("data")).asDate();
        // Without a valid date the cell is left unwritten, while the rest of the row is still
        // filled.
        if (data.isValid())
            book.writeDate(row, 1, data);
        book.writeText(row, 2, text("historico"));
        book.writeText(row, 3, text("doc"));
        book.writeText(row, 4, text("conta"));
        book.writeNumber(row, 5, rows.fieldByName(QStringLiteral("credito")).asFloat(), money);
        book.writeNumber(row, 6, rows.fieldByName(QStringLiteral("debito")).asFloat(), money);
        book.writeText(row, 7, text("chave"));
    }
    book.close();
}

} // namespace qv
