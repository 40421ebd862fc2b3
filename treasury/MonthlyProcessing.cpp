/*
 * Processes one month for the registered accounts: it checks the typed fields, then does the rest
 * inside one transaction. There it settles the turn of the year first, stores each account's sums
 * for the month, lets the next years' openings follow and, when asked, rolls the month up into the
 * chart of accounts. Openings the clerk has to decide on are gathered in toConfirm from both the
 * year's start and the later years.
 */
#include "treasury/MonthlyProcessing.h"
#include "books/AccountLedger.h"
#include "data/Tdm.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "treasury/ChartMonthRollUp.h"
#include "treasury/CurrentAccounts.h"
#include "treasury/MonthCalendar.h"

#include <QSqlQuery>
#include <utility>
#include <vector>

namespace qv {

QString MonthlyProcessing::yearNotStartedMessage(int year, const QStringList& accounts) {
    const QString previous = QString::number(year - 1);
    // The numbers are filled in by one call, so a percent sign in an account's name is not taken
    // for a placeholder. For 2025 the text asks for the start from 2024.
    return QStringLiteral("Inicie o ano de %1 antes de processar este mês: o Saldo Final de "
                          "Dezembro de %2 ainda não é o Saldo Anterior de %1 %3 %4.\n"
                          "Em \"Contas Correntes\", com o ano %2, use \"Iniciar Exercicio\" "
                          "(ou processe antes Dezembro de %2). Nada foi processado.")
        .arg(QString::number(year), previous,
             accounts.size() == 1 ? QStringLiteral("na conta") : QStringLiteral("nas contas"),
             accounts.join(QStringLiteral(", ")));
}

MonthlyProcessing::Result MonthlyProcessing::run(const MonthlyProcessingRequest& request) {
    Result r;
    if (request.mes.trimmed().isEmpty() || request.ano.trimmed().isEmpty()) {
        r.outcome = Outcome::Incomplete;
        r.message = incompleteMessage();
        return r;
    }
    const auto month = MonthCalendar::month(request.mes);
    const auto year = MonthCalendar::year(request.ano);
    if (!month || !year) {
        r.outcome = Outcome::InvalidMonth;
        // The outcome is InvalidMonth for either field; the message tells them apart, since with a
        // good month it is the year that failed.
        r.message = month ? incompleteMessage() : invalidMonthMessage();
        return r;
    }
    r.month = *month;
    r.year = *year;
    const QDate first = MonthCalendar::firstDay(r.year, r.month);
    const QDate last = MonthCalendar::lastDay(r.year, r.month);

    Connection& conn = dm_.ZConnection1;
    return RunTransaction(conn, [&]() -> MonthlyProcessing::Result {
        // A run again counts from the start.
        r.accounts = r.groups = r.statements = 0;
        // The result lives outside the function that may be repeated, so lists that are appended
        // to have to be emptied, or a second attempt would name an account twice.
        r.carried.clear();
        AccountLedger ledger(conn);
        const AccountLedger::YearTurn turn = ledger.pendingYearTurn(r.year);
        ++r.statements;
        // Checked before the first write: a single account still waiting for its opening stops the
        // month for all of them.
        if (!turn.open.isEmpty()) {
            r.outcome = Outcome::YearNotStarted;
            r.notStarted = turn.open;
            r.message = yearNotStartedMessage(r.year, turn.open);
            return r;
        }
        r.toConfirm.clear();
        CurrentAccounts accountsRegistry(dm_);
        // These accounts can have their year started here: processing a month of 2025 carries
        // December of 2024 into it, before the month's own sums are stored.
        for (const QString& conta : turn.closed) {
            r.toConfirm +=
                accountsRegistry.startNextYear(conta, QString::number(r.year - 1)).toConfirm;
            r.carried << conta;
        }
        // The next year's openings follow this year's new December balance.
        const QMap<QString, double> closingsBefore = ledger.closingsBeforeOpenings(r.year);
        ++r.statements;
        // Every current account, with or without movements in the month.
        QSqlQuery sums = conn.run(QStringLiteral("select c.conta, sum(f.credito), sum(f.debito) "
                                                 "from contascorrente c left join financeiro f "
                                                 "on f.conta = c.conta and f.data between ? and ? "
                                                 "group by c.conta"),
                                  {first, last});
        ++r.statements;
        std::vector<std::pair<QString, AccountLedger::Sums>> accounts;
        while (sums.next())
            accounts.push_back(
                {sums.value(0).toString(), {sums.value(1).toDouble(), sums.value(2).toDouble()}});
        for (const auto& [conta, s] : accounts) {
            ledger.storeMonth(conta, r.year, r.month, s);
            ++r.accounts;
            ++r.statements;
        }
        // Runs once the month is stored, with the December balances read before that. If December
        // went from 500 to 650, a typed opening of 500 in the next year is returned for the clerk;
        // the old figure is what shows that the balance moved.
        for (auto it = closingsBefore.cbegin(); it != closingsBefore.cend(); ++it)
            r.toConfirm += accountsRegistry.followClosing(it.key(), r.year, it.value());
        // Part of the same transaction, so the chart and the account balances are committed
        // together.
        if (request.atualizarPlano) {
            const ChartMonthRollUp::Result chart = ChartMonthRollUp::run(conn, r.year, r.month);
            r.groups = chart.groups;
            r.statements += chart.statements;
        }
        return r;
    });
}

} // namespace qv
