/*
 * Gathers statements and their values and sends them in one call.
 */
#include "platform/db/StatementBatch.h"

namespace qv {

void StatementBatch::add(const QString& sql, const QVariantList& values) {
    statements_ << sql;
    values_ << values;
}

QSqlQuery StatementBatch::run(Connection& connection) {
    // Both lists are emptied before the call, so the batch is empty even when the run throws. A
    // lone statement goes without the compound wrapper.
    const QStringList statements = std::exchange(statements_, {});
    const QVariantList values = std::exchange(values_, {});
    if (statements.size() == 1)
        return connection.run(statements.front(), values);
    return connection.run(QStringLiteral("BEGIN NOT ATOMIC ") +
                              statements.join(QStringLiteral("; ")) + QStringLiteral("; END"),
                          values);
}

} // namespace qv
