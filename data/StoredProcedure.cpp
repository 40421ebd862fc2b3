/*
 * Builds a CALL statement with one named placeholder per parameter, then fills these by position
 * and runs it through the wrapped query.
 */
#include "data/StoredProcedure.h"

namespace qv {

StoredProcedure::StoredProcedure(Connection& connection, const QString& name, const QStringList& parameterNames)
    : query_(connection, name)
{
    QStringList marks;
    // Names a and b give "(:a, :b)"; an empty list gives "()".
    for (const QString& p : parameterNames)
        marks << QLatin1Char(':') + p;
    query_.setSql(QStringLiteral("CALL %1(%2)").arg(name, marks.join(QStringLiteral(", "))));
}

void StoredProcedure::setParams(const QVariantList& values)
{
    // Checked before the first value is set, so a wrong count changes no parameter.
    if (values.size() != query_.paramCount())
        throw DatabaseError(QStringLiteral("%1: %2 parâmetros esperados, %3 informados")
                                .arg(query_.name())
                                .arg(query_.paramCount())
                                .arg(values.size()));
    for (int i = 0; i < values.size(); ++i)
        query_.param(i).setValue(values[i]);
}

void StoredProcedure::exec() { query_.execSql(); }

} // namespace qv
