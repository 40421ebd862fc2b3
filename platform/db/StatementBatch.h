#pragma once
#include "platform/db/Connection.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qv {

// Statements that go to the server together: one compound statement that
// the server runs in their order, in one round trip instead of one each.
// Each keeps its own text and its values bound to its '?' marks. Meant for
// a transaction: a statement that fails stops the batch, and what ran
// before it is undone with the transaction.
class StatementBatch {
public:
    void add(const QString& sql, const QVariantList& values = {});
    bool isEmpty() const { return statements_.isEmpty(); }
    int size() const { return static_cast<int>(statements_.size()); }

    // Runs every statement added and empties the batch. The rows are those
    // of the last statement, when it reads any. Throws DatabaseError.
    QSqlQuery run(Connection& connection);

private:
    QStringList statements_;
    QVariantList values_;
};

} // namespace qv
