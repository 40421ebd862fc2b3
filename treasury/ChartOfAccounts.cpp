/*
 * Keeps the tree of account codes and the rows of `planocontas` that hold it. The static functions
 * work on the code text alone (level, parent, ancestors, display key), and the instance methods
 * query the database through the data module's connection. insert() passes a code through
 * checkCode() before writing, and change() rebuilds the display key with the same chave(), so key
 * and description stay in step. account() loads a row into PlanAccount, whose two balance
 * functions share one sum; openingExpression() states that sum again in SQL, so a change to one
 * must reach the other.
 */
#include "treasury/ChartOfAccounts.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"

#include <QSqlQuery>
#include <algorithm>

namespace qv {

// Month 1 asks for the balance after month 0, which is `saldoant` untouched.
double PlanAccount::openingOf(int month) const {
    return balanceAfter(month - 1);
}

double PlanAccount::balanceAfter(int month) const {
    double balance = saldoant;
    // The second bound keeps the index inside the twelve slots, so a month above 12 gives the
    // year's final balance; 0 or less gives the opening.
    for (int m = 0; m < month && m < 12; ++m)
        balance += cred[m] - deb[m];
    return balance;
}

// Judges the length alone: "abc" is level 3. checkCode() adds the test for digits.
int ChartOfAccounts::level(const QString& code) {
    switch (code.size()) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 3;
    case 5:
        return 4;
    case 8:
        return 5;
    default:
        return 0;
    }
}

QString ChartOfAccounts::parentOf(const QString& code) {
    // Indexed by level, giving the parent's length: 11101 has 5 characters, so level 4, and its
    // parent is the first 3, 111. Slots 0 and 1 are not read, because the return asks for a level
    // above 1.
    static const int lengths[] = {0, 0, 1, 2, 3, 5};
    const int l = level(code);
    return l > 1 ? code.left(lengths[l]) : QString();
}

QStringList ChartOfAccounts::ancestorsOf(const QString& code) {
    QStringList out;
    // The length of the code is not validated here. 11101001 gives 11101, 111, 11 and 1; a 1-digit
    // code gives an empty list.
    for (int k : {5, 3, 2, 1})
        if (k < code.size())
            out << code.left(k);
    return out;
}

QString ChartOfAccounts::digitsOf(const QString& maskText) {
    QString digits;
    for (QChar c : maskText)
        if (c.isDigit())
            digits += c;
    return digits;
}

QString ChartOfAccounts::chave(const QString& codigo, const QString& descricao) {
    QString pattern = QStringLiteral("#.#.#.##.###");
    // Positions the code does not fill become blanks while the dots stay, so the mask is 12
    // characters wide for a code of any level and the descriptions line up. With the three blanks
    // that takes 15 of the 60 characters, leaving 45 for the description, fewer than the 50 the
    // account itself keeps.
    int next = 0;
    for (QChar& c : pattern)
        if (c == QLatin1Char('#'))
            c = next < codigo.size() ? codigo.at(next++) : QLatin1Char(' ');
    return (pattern + QStringLiteral("   ") + descricao).left(KeyWidth);
}

QString ChartOfAccounts::formattedCode(const QString& code) {
    QString shown = chave(code, QString()).left(12);
    // For 111 the mask reads "1.1.1.  .   ", and dropping blanks and dots from the end leaves
    // "1.1.1".
    while (!shown.isEmpty() &&
           (shown.back() == QLatin1Char(' ') || shown.back() == QLatin1Char('.')))
        shown.chop(1);
    return shown;
}

QString ChartOfAccounts::openingExpression(int month, const QString& alias) {
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    QString e = QStringLiteral("coalesce(%1saldoant,0)").arg(a);
    // Month 1 is `saldoant` alone; month 3 adds the credits less debits of months 1 and 2. The
    // coalesce around each column matters because one null would turn the whole SQL sum into null.
    for (int m = 1; m < month; ++m)
        e += QStringLiteral("+coalesce(%1cred%2,0)-coalesce(%1deb%2,0)").arg(a).arg(m);
    return e;
}

QString ChartOfAccounts::message(CodeCheck check) {
    switch (check) {
    case CodeCheck::WrongLength:
        return QStringLiteral("Preenchimento Incorreto...");
    case CodeCheck::Duplicate:
        return QStringLiteral("Conta já Cadastrada");
    case CodeCheck::NoParent:
        return QStringLiteral("Conta Superior não Localizada");
    case CodeCheck::Accepted:
        break;
    }
    return QString();
}

void ChartOfAccounts::open() {
    Tdm::reopenOn(dm_.PlanoContas,
                  {QStringLiteral("select * from planocontas"), QStringLiteral("order by codigo")});
}

// An empty code answers false without a query.
bool ChartOfAccounts::exists(const QString& code) {
    return !code.isEmpty() &&
           dm_.ZConnection1
               .scalar(QStringLiteral("select 1 from planocontas where codigo = ? limit 1"), {code})
               .isValid();
}

std::optional<PlanAccount> ChartOfAccounts::account(const QString& code) {
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("select * from planocontas where codigo = ? limit 1"), {code});
    if (!q.next())
        return std::nullopt;
    const auto amount = [&q](const QString& column) {
        const QVariant v = q.value(column);
        return v.isNull() ? 0.0 : v.toDouble();
    };
    PlanAccount a;
    a.codigo = q.value(QStringLiteral("codigo")).toString();
    a.descricao = q.value(QStringLiteral("descricao")).toString();
    a.chave = q.value(QStringLiteral("chave")).toString();
    a.saldoant = amount(QStringLiteral("saldoant"));
    // Columns are numbered from 1 and the arrays from 0, hence the shift.
    for (int m = 1; m <= 12; ++m) {
        a.cred[m - 1] = amount(QStringLiteral("cred%1").arg(m));
        a.deb[m - 1] = amount(QStringLiteral("deb%1").arg(m));
    }
    return a;
}

// The lookup is passed in, so the rules run against any source of codes. A longer code whose
// parent exists is accepted even when it is already in the chart; insert() makes that test itself.
ChartOfAccounts::CodeVerdict ChartOfAccounts::checkCode(const QString& code, const Exists& exists) {
    const auto verdict = [](CodeCheck check) { return CodeVerdict{check, message(check)}; };
    // "1a1" has a valid length, but its digits are "11", so it is refused here.
    if (level(code) == 0 || digitsOf(code) != code)
        return verdict(CodeCheck::WrongLength);
    if (code.size() == 1)
        return verdict(exists(code) ? CodeCheck::Duplicate : CodeCheck::Accepted);
    if (exists(parentOf(code)))
        return verdict(CodeCheck::Accepted);
    // The ancestors from the top down: the first one missing comes first.
    QStringList above = ancestorsOf(code);
    // ancestorsOf() lists the longest first, and the search needs the shortest first. For 11101001
    // with 1 and 11 in the chart and 111 absent, the message names 1.1.1, not the direct parent
    // 1.1.1.01.
    std::reverse(above.begin(), above.end());
    QString missing = parentOf(code);
    for (const QString& a : above)
        if (!exists(a)) {
            missing = a;
            break;
        }
    CodeVerdict v = verdict(CodeCheck::NoParent);
    v.message += QStringLiteral(". Cadastre primeiro a conta ") + formattedCode(missing);
    return v;
}

ChartOfAccounts::CodeCheck ChartOfAccounts::checkCode(const QString& code) {
    return checkCode(code, [this](const QString& c) { return exists(c); }).check;
}

void ChartOfAccounts::insert(const QString& code, const QString& descricao) {
    const QString description = descricao.trimmed().left(DescriptionWidth);
    return RunTransaction(dm_.ZConnection1, [&]() -> void {
        // The checks run in the same transaction as the insert and come before it, so a refusal
        // leaves nothing written.
        const CodeVerdict verdict = checkCode(code, [this](const QString& c) { return exists(c); });
        if (verdict.check != CodeCheck::Accepted)
            throw AppError(verdict.message);
        // Catches a taken code of two or more digits, which checkCode() lets through.
        if (exists(code))
            throw AppError(message(CodeCheck::Duplicate));
        if (description.isEmpty())
            throw AppError(QStringLiteral("Descrição Deve Ser Preenchida"));
        // The amounts are left out; account() reads any that are null as 0.
        dm_.ZConnection1.run(
            QStringLiteral("insert into planocontas (codigo, descricao, chave) values (?, ?, ?)"),
            {code, description, chave(code, description)});
    });
}

bool ChartOfAccounts::change(const QString& code, const QString& descricao) {
    // Trimmed before the test, so a description of blanks counts as empty.
    const QString description = descricao.trimmed().left(DescriptionWidth);
    if (description.isEmpty())
        throw AppError(QStringLiteral("Descrição Deve Ser Preenchida"));
    return RunTransaction(dm_.ZConnection1, [&]() -> bool {
        const bool found = exists(code);
        // The key contains the description, so both columns are written together.
        if (found)
            dm_.ZConnection1.run(QStringLiteral("update planocontas set descricao = ?, chave = ? "
                                                "where codigo = ?"),
                                 {description, chave(code, description), code});
        return found;
    });
}

ChartOfAccounts::RemoveOutcome ChartOfAccounts::remove(const QString& code) {
    return RunTransaction(dm_.ZConnection1, [&]() -> ChartOfAccounts::RemoveOutcome {
        Connection& c = dm_.ZConnection1;
        // For 111 the pattern finds 11101 and 11101001, and the second condition leaves out 111
        // itself.
        const bool below =
            c.scalar(QStringLiteral("select 1 from planocontas where codigo like ? and codigo <> ? "
                                    "limit 1"),
                     {code + QLatin1Char('%'), code})
                .isValid();
        // With accounts below, the movements are not queried. The match on `planoconta` is exact,
        // since a movement on a lower code implies an account that the first query finds.
        const bool moved =
            below ||
            c.scalar(QStringLiteral("select 1 from financeiro where planoconta = ? limit 1"),
                     {code})
                .isValid();
        if (below || moved)
            return RemoveOutcome::InUse;
        c.run(QStringLiteral("delete from planocontas where codigo = ?"), {code});
        return RemoveOutcome::Removed;
    });
}

} // namespace qv
