#pragma once
#include "platform/Query.h"

#include <QStringList>

namespace qv {

// A call of one of the database's stored procedures: "CALL name(:p1, ...)"
// with its parameters set by position (or by name) and run as one statement.
class StoredProcedure {
public:
    StoredProcedure(Connection& connection, const QString& name, const QStringList& parameterNames);

    Param& param(int position) { return query_.param(position); }
    Param& paramByName(const QString& name) { return query_.paramByName(name); }
    // Sets every parameter in order.
    void setParams(const QVariantList& values);
    void exec();

private:
    Query query_;
};

} // namespace qv
