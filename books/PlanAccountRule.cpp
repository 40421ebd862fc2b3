/*
 * Translates between the text shown for an account and its stored code, and judges whether a
 * chosen text may take postings. Each call queries `planocontas` afresh, so nothing is cached
 * between them.
 */
#include "books/PlanAccountRule.h"
#include "data/Tdm.h"

namespace qv {

QStringList PlanAccountRule::keys() {
    QStringList out;
    QSqlQuery q =
        dm_.ZConnection1.run(QStringLiteral("SELECT chave FROM planocontas ORDER BY codigo"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// A code of five characters gives NotPosting, one of eight gives Accepted; a missing row is told
// apart by the invalid value.
PlanAccountRule::Check PlanAccountRule::check(const QString& chave) {
    const QVariant code = dm_.ZConnection1.scalar(
        QStringLiteral("SELECT codigo FROM planocontas WHERE chave = ? LIMIT 1"), {chave});
    if (!code.isValid())
        return Check::NotFound;
    return code.toString().size() < PostingCodeLength ? Check::NotPosting : Check::Accepted;
}

QString PlanAccountRule::message(Check check) {
    switch (check) {
    case Check::NotFound:
        return QStringLiteral("Conta não Cadastrada");
    case Check::NotPosting:
        return QStringLiteral("Conta inválida. Escolha outra conta");
    case Check::Accepted:
        break;
    }
    return QString();
}

// Does not test the code's length: a text that `check` finds NotPosting still returns its code, so
// check first.
QString PlanAccountRule::codeOf(const QString& chave) {
    if (chave.isEmpty())
        return QString();
    return dm_.ZConnection1
        .scalar(QStringLiteral("SELECT codigo FROM planocontas WHERE chave = ? LIMIT 1"), {chave})
        .toString();
}

// The reverse of `codeOf`; an empty code skips the query.
QString PlanAccountRule::keyOf(const QString& code) {
    if (code.isEmpty())
        return QString();
    return dm_.ZConnection1
        .scalar(QStringLiteral("SELECT chave FROM planocontas WHERE codigo = ? LIMIT 1"), {code})
        .toString();
}

} // namespace qv
