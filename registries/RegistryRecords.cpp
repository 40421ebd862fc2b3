/*
 * Supplies the steps common to the registries: searching, guarding, saving and deleting rows of
 * the table that a RegistryTable describes. The searches rewrite the SQL of one list query and
 * open it, and that SQL stays behind as the current view. Each save writes its row and then its
 * audit row in one transaction, and after the commit showSaved brings the list back to the saved
 * row. Derived classes change the search, the movement check or the audit text by overriding them.
 */
#include "registries/RegistryRecords.h"
#include "data/AuditRow.h"
#include "data/Tdm.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "routines/TypedCode.h"

namespace qv {

// The pointer leads into the table's own options and holds as long as they do; null means that no
// option has this radio.
const SearchOption* RegistryTable::option(const QString& radio) const {
    for (const SearchOption& o : options)
        if (o.radio == radio)
            return &o;
    return nullptr;
}

RegistryRecords::RegistryRecords(Tdm& dm, Query& list, const RegistryTable& table)
    : dm_(dm), list_(list), table_(table) {}

QString RegistryRecords::selectAll() const {
    return QStringLiteral("select * from ") + table_.table;
}

// False comes only from a code search whose text is no code, and then the list is still as it was.
// Column names are placed in the SQL from the table's description, while the typed text is passed
// as a parameter.
bool RegistryRecords::search(const SearchOption& option, const QString& text) {
    if (option.match == SearchMatch::General) {
        listGeneral();
        return true;
    }
    QVariant value;
    // This equality serves Code and Equals; the two `like` searches replace it.
    QString condition = QStringLiteral("where %1 = :busca").arg(option.column);
    switch (option.match) {
    case SearchMatch::Code: {
        const std::optional<int> code = ParseTypedCode(text);
        if (!code)
            return false;
        value = *code;
        break;
    }
    case SearchMatch::Equals:
        value = text;
        break;
    case SearchMatch::Prefix:
        condition = QStringLiteral("where %1 like :busca").arg(option.column);
        value = text + QLatin1Char('%');
        break;
    case SearchMatch::Contains:
        condition = QStringLiteral("where %1 like :busca").arg(option.column);
        value = QLatin1Char('%') + text + QLatin1Char('%');
        break;
    // Already answered above; the case is here so that the switch names every kind.
    case SearchMatch::General:
        break;
    }
    list_.close();
    list_.clearSql();
    list_.addSql(selectAll());
    list_.addSql(condition);
    if (!table_.searchOrder.isEmpty())
        list_.addSql(QStringLiteral("order by ") + table_.searchOrder);
    list_.param(0).setValue(value);
    list_.open();
    return true;
}

void RegistryRecords::listGeneral() {
    list_.close();
    list_.clearSql();
    list_.addSql(selectAll());
    if (!table_.generalCondition.isEmpty())
        list_.addSql(QStringLiteral("where ") + table_.generalCondition);
    list_.addSql(QStringLiteral("order by ") + table_.generalOrder);
    list_.open();
}

// Leaves its own SQL in the list, so a later showSaved reopens this selection and not the search
// that came before it.
bool RegistryRecords::listWhere(const QString& column, const QVariant& value) {
    list_.close();
    list_.clearSql();
    list_.addSql(selectAll());
    list_.addSql(QStringLiteral("where %1 = :busca").arg(column));
    list_.param(0).setValue(value);
    list_.open();
    return !list_.isEmpty();
}

// One row is enough for the answer, so the query stops at the first and only its presence is
// tested.
bool RegistryRecords::hasMovement(int code) const {
    return dm_.ZConnection1
        .scalar(QStringLiteral("select 1 from %1 where %2 = ? limit 1")
                    .arg(table_.guardTable, table_.guardColumn),
                {code})
        .isValid();
}

void RegistryRecords::execute(const QString& sql, const QVariantList& values) const {
    dm_.ZConnection1.run(sql, values);
}

// The audit row and the deletion share a transaction, so neither stays without the other. The list
// is not reopened here.
void RegistryRecords::remove(int code, const QString& historico) {
    return RunTransaction(dm_.ZConnection1, [&]() -> void {
        writeAudit(codes::AuditDeletion, historico, code);
        execute(QStringLiteral("delete from %1 where codigo = ?").arg(table_.table), {code});
    });
}

void RegistryRecords::writeAudit(char operation, const QString& historico, int code) const {
    AuditRow audit;
    audit.rotina = table_.routine;
    audit.operacao = operation;
    audit.historico = historico;
    audit.favorecido = code;
    audit.writeThroughDataset(dm_);
}

void RegistryRecords::writeSaveAudit(char operation, int code, const QString& name) const {
    writeAudit(operation, name, code);
}

// A change is written by an update statement past the list, while an insertion is posted through
// the list itself. Either way the list is repositioned only after the commit.
int RegistryRecords::saveRow(std::optional<int> code, const Columns& columns, const QString& name) {
    int saved = 0;
    try {
        TransactionGuard guard(dm_.ZConnection1);
        if (code) {
            QStringList sets;
            QVariantList values;
            for (const auto& [column, value] : columns) {
                // Names and values grow in step, and the code is added last to meet the final
                // placeholder. Columns `nome` and `ncm` give "set nome = ?, ncm = ? where codigo =
                // ?" with three values.
                sets << column + QStringLiteral(" = ?");
                values << value;
            }
            values << *code;
            execute(QStringLiteral("update %1 set %2 where codigo = ?")
                        .arg(table_.table, sets.join(QStringLiteral(", "))),
                    values);
            saved = *code;
        } else {
            // The list must be open to take an appended row. Selecting by the new name also leaves
            // SQL that will find the row again, so showSaved can display it beside others of the
            // same name.
            listWhere(QStringLiteral("nome"), name);
            list_.append();
            for (const auto& [column, value] : columns)
                list_.fieldByName(column).setValue(value);
            list_.post();
            saved = list_.fieldByName(QStringLiteral("codigo")).asInteger();
        }
        // Follows the write because a new row has its code only after the post.
        writeSaveAudit(code ? codes::AuditChange : codes::AuditInsertion, saved, name);
        guard.commit();
    } catch (...) {
        // A row posted into the list before the failure was rolled back
        // with the rest: the list must not go on showing it.
        list_.cancel();
        // After a failed change the list may stay open, since nothing was posted into it.
        if (!code)
            list_.close();
        throw;
    }
    showSaved(saved);
    return saved;
}

// For rows that are inserted by other means than the list. The callback runs inside the
// transaction and must return the new row's code, which the audit row and the final listing use.
int RegistryRecords::saveNewRow(const std::function<int()>& insert, const QString& name) {
    int saved = 0;
    try {
        TransactionGuard guard(dm_.ZConnection1);
        saved = insert();
        writeSaveAudit(codes::AuditInsertion, saved, name);
        guard.commit();
    } catch (...) {
        list_.cancel();
        list_.close();
        throw;
    }
    // The list took no part in the insertion and may hold any earlier search, so it is first
    // pointed at the rows with the new name.
    listWhere(QStringLiteral("nome"), name);
    showSaved(saved);
    return saved;
}

// Reopens the current selection so that a change keeps the user's search, with the cursor on the
// saved row. When that row no longer matches, as after a rename out of a name search, or when the
// list has no SQL yet, the row is listed alone by its code.
void RegistryRecords::showSaved(int code) {
    list_.close();
    if (!list_.sqlLines().isEmpty()) {
        list_.open();
        if (list_.locate(QStringLiteral("codigo"), code))
            return;
    }
    listWhere(QStringLiteral("codigo"), code);
}

} // namespace qv
