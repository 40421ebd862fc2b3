/*
 * Turns the statement window's typed fields into a checked period, an account and an open listing.
 * The order is fixed: dates, account and title, then the stored running balance, and last the
 * query on the movements, so that the listing reads balances already written. A refusal returns
 * early with a message, before any balance is stored or the caller's rows are reopened.
 */
#include "treasury/AccountStatement.h"
#include "books/AccountLedger.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/db/LikePattern.h"
#include "platform/locale/DateText.h"
#include "routines/FieldTexts.h"

namespace qv {

QString AccountStatement::title(const QString& conta, const QString& nome, const QString& inicio,
                                const QString& fim) {
    const QString period = QStringLiteral(" - Período: ") + inicio + QStringLiteral(" à ") + fim;
    if (conta.isEmpty())
        return QStringLiteral("Relatório - Contas Corrente") + period;
    return QStringLiteral("Relatório - Conta Corrente - ") + conta + QStringLiteral(" - ") + nome +
           period;
}

AccountLedger::Walk AccountStatement::UpdateAccountRunningBalance(const QString& conta,
                                                                  const QDate& start,
                                                                  const QDate& end) {
    return AccountLedger(dm_.ZConnection1)
        .runningBalance(conta, start, end, AccountLedger::OutsideRows::Zero);
}

AccountStatement::Prepared AccountStatement::prepare(const StatementRequest& r, Query& rows) {
    Prepared p;
    const auto refuse = [&p](Outcome o, const QString& message) {
        p.outcome = o;
        p.message = message;
        return p;
    };
    if (fields::blankDate(r.inicio) || fields::blankDate(r.fim))
        return refuse(Outcome::InvalidPeriod, QStringLiteral("Período Inválido"));
    p.start = DateOfText(r.inicio);
    p.end = DateOfText(r.fim);
    if (!p.start.isValid() || !p.end.isValid())
        return refuse(Outcome::InvalidDate, QStringLiteral("Data Inválida!"));
    // A period of a single day passes.
    if (p.end < p.start)
        return refuse(Outcome::EndBeforeStart,
                      QStringLiteral("Data inferior à data inicial de pesquisa!!"));
    AccountLedger ledger(dm_.ZConnection1);
    if (!r.conta.isEmpty()) {
        const auto code = ledger.codeOf(r.conta);
        if (!code)
            return refuse(Outcome::UnknownAccount, AccountLedger::notRegistered());
        p.conta = *code;
        // Typed by its code, the account is still named by its name.
        p.nome = ledger.nameOf(*code).value_or(r.conta);
    }
    p.filtered = !r.historico.isEmpty();
    p.shop = ShopParameters::heading(dm_.ZConnection1, session().tradeName());
    p.title = title(p.conta, p.nome, r.inicio, r.fim);

    // The balance run is not given the history fragment, so a narrowed listing still shows
    // balances worked out without regard to it.
    if (p.oneAccount()) {
        const auto walk = UpdateAccountRunningBalance(p.conta, p.start, p.end);
        p.opening = walk.opening;
        p.rowsZeroed = walk.rowsZeroed;
    }

    // The second table only decides which accounts appear: a period from 15/12/2023 to 15/01/2024
    // looks for a 2024 balance row, and an account without one lists nothing. Two such rows for
    // one account would list its movements twice.
    QStringList lines{QStringLiteral("select F.* from financeiro F, contascorrente_saldo C"),
                      QStringLiteral("where (F.conta=C.conta)"),
                      QStringLiteral("and (C.ano = :ano)")};
    // The values carry no names, so each is appended in the order its placeholder enters the text.
    QVariantList values{QString::number(p.end.year())};
    if (p.oneAccount()) {
        lines << QStringLiteral("and (F.conta = :conta)");
        values << p.conta;
    }
    lines << QStringLiteral("and (F.data between :inicio and :fim)");
    values << p.start << p.end;
    if (p.filtered) {
        lines << QStringLiteral("and (F.historico like :historico escape '!')");
        // The escape character named in the condition has to be the one LikeEscaped writes.
        values << QLatin1Char('%') + LikeEscaped(r.historico) + QLatin1Char('%');
    }
    lines << QStringLiteral("order by F.data,F.tipo,F.doc,F.codigo");
    Tdm::reopenOn(rows, lines, values);
    return p;
}

} // namespace qv
