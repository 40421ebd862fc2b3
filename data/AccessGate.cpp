/*
 * Decides whether a user may open a menu entry: check takes the user's level from the shared users
 * dataset, passes weighs it against the kind of gate, and a rule may then also require the user's
 * name as a nickname in `fornecedores`.
 */
#include "data/AccessGate.h"
#include "data/CodeSets.h"
#include "data/Tdm.h"

namespace qv {

QChar AccessGate::level(const QString& userName, const QString& column, bool reload) {
    Query& users = dm_.usuarios;
    if (reload)
        dm_.reopen(users);
    else if (!users.isActive())
        users.open();
    if (!users.locate(QStringLiteral("nome"), userName))
        return QLatin1Char('0');
    // Only the first character left after trimming counts: " 52" gives '5'.
    const QString text = users.fieldByName(column).asString().trimmed();
    return text.isEmpty() ? QLatin1Char('0') : text.at(0);
}

bool AccessGate::isSalesperson(const QString& userName) {
    Query q(dm_.ZConnection1);
    q.addSql(QStringLiteral("select codigo from fornecedores"));
    q.addSql(QStringLiteral("where apelido = :apelido"));
    q.addSql(QStringLiteral("limit 1"));
    q.param(0).setAsString(userName);
    q.open();
    return !q.isEmpty();
}

bool AccessGate::passes(GateKind kind, QChar level) {
    switch (kind) {
    case GateKind::None:
        return true;
    case GateKind::NonZero:
        return CodeSets::opensArea(level);
    case GateKind::Five:
    case GateKind::FiveSilent:
        return CodeSets::isManager(level);
    case GateKind::FiveOrTwo:
        return CodeSets::isManager(level) || level == QLatin1Char(codes::AccessInsertQuery);
    }
    // Reached only by a value outside the enumeration, which is refused.
    return false;
}

GateOutcome AccessGate::check(const GateRule& rule, const QString& userName) {
    // Returns before any table is read and before the salesperson flag is looked at, so that flag
    // has no effect on a rule of kind None.
    if (rule.kind == GateKind::None)
        return GateOutcome::Allowed;
    if (!passes(rule.kind, level(userName, rule.column, rule.reloadUsers)))
        return rule.kind == GateKind::FiveSilent ? GateOutcome::RefusedSilently
                                                 : GateOutcome::Refused;
    if (rule.salesperson && !isSalesperson(userName))
        return GateOutcome::NotSalesperson;
    return GateOutcome::Allowed;
}

} // namespace qv
