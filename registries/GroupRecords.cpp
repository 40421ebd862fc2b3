/*
 * Keeps the tree of product groups, whose levels are told apart by code length alone: 2 digits for
 * a main group, 4 for a sub-group. The rules are checked by separate queries, and insert does not
 * repeat them, so insertRefusal is called before it. Each write runs in a transaction together
 * with its audit row.
 */
#include "registries/GroupRecords.h"
#include "data/AuditRow.h"
#include "data/Tdm.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"

namespace qv {

GroupRecords::GroupRecords(Tdm& dm) : dm_(dm) {}

void GroupRecords::listAll() {
    Query& list = dm_.grupos;
    list.close();
    list.clearSql();
    list.addSql(QStringLiteral("select * from grupos"));
    list.addSql(QStringLiteral("order by codigo"));
    list.open();
}

bool GroupRecords::exists(const QString& code) const {
    return dm_.ZConnection1
        .scalar(QStringLiteral("select 1 from grupos where codigo = ? limit 1"), {code})
        .isValid();
}

// "0102" gives "01"; a code of any other length has no parent.
QString GroupRecords::parentOf(const QString& code) {
    return code.size() == 4 ? code.left(2) : QString();
}

QStringList GroupRecords::exitMessages(const QString& code) const {
    QStringList out;
    if (code.size() != 2 && code.size() != 4)
        out << WrongLength;
    if (code.size() == 2) {
        // Only main codes are tested for a duplicate here; insertRefusal tests both lengths.
        if (exists(code))
            out << Duplicate;
    } else {
        // A wrong length lands here too: "012" has no parent code, so it yields WrongLength
        // followed by NoParent.
        const QString parent = parentOf(code);
        if (parent.isEmpty() || !exists(parent))
            out << NoParent;
    }
    return out;
}

// Stops at the first broken rule, unlike exitMessages, and also requires digits. An empty code
// counts as a wrong length.
QString GroupRecords::insertRefusal(const QString& code) const {
    bool digits = !code.isEmpty();
    for (QChar c : code)
        digits = digits && c.isDigit();
    if (!digits || (code.size() != 2 && code.size() != 4))
        return WrongLength;
    if (exists(code))
        return Duplicate;
    if (code.size() == 4 && !exists(parentOf(code)))
        return NoParent;
    return QString();
}

// Opens no transaction of its own: callers run it inside theirs, next to the statement it records.
void GroupRecords::audit(char operation, const QString& code, const QString& description) const {
    AuditRow row;
    row.rotina = AuditRoutine::Grupos;
    row.operacao = operation;
    row.historico = code + QLatin1Char(' ') + description;
    row.writeThroughDataset(dm_);
}

void GroupRecords::insert(const QString& code, const QString& description) {
    return RunTransaction(dm_.ZConnection1, [&]() -> void {
        dm_.ZConnection1.run(QStringLiteral("insert into grupos (codigo, descricao) values (?, ?)"),
                             {code, description});
        audit(codes::AuditInsertion, code, description);
    });
}

bool GroupRecords::rename(const QString& code, const QString& description) {
    // Checked first because an update that matches no row would still leave an audit row behind.
    if (!exists(code))
        return false;
    return RunTransaction(dm_.ZConnection1, [&]() -> bool {
        dm_.ZConnection1.run(QStringLiteral("update grupos set descricao = ? where codigo = ?"),
                             {description, code});
        audit(codes::AuditChange, code, description);
        return true;
    });
}

bool GroupRecords::inUse(const QString& code) const {
    // A main group is used through its sub-groups and their products.
    const QString pattern = code.size() == 2 ? code + QStringLiteral("%") : code;
    return dm_.ZConnection1
               .scalar(QStringLiteral("select 1 from produtos where grupo like ? limit 1"),
                       {pattern})
               .isValid() ||
           (code.size() == 2 &&
            dm_.ZConnection1
                .scalar(QStringLiteral("select 1 from grupos where codigo like ? and codigo <> ? "
                                       "limit 1"),
                        {pattern, code})
                .isValid());
}

GroupRecords::RemoveOutcome GroupRecords::remove(const QString& code, const QString& description) {
    if (inUse(code))
        return RemoveOutcome::InUse;
    return RunTransaction(dm_.ZConnection1, [&]() -> GroupRecords::RemoveOutcome {
        // Both statements are in one transaction, so a failed delete takes its audit row back.
        audit(codes::AuditDeletion, code, description);
        dm_.ZConnection1.run(QStringLiteral("delete from grupos where codigo = ?"), {code});
        return RemoveOutcome::Removed;
    });
}

} // namespace qv
