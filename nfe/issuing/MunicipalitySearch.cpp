/*
 * Looks up rows of `municipios` by city name, by part of it or by the whole name with its state,
 * the text given being first put in upper case without accents.
 */
#include "nfe/issuing/MunicipalitySearch.h"

#include "platform/db/Connection.h"
#include "platform/db/LikePattern.h"
#include "platform/db/Query.h"
#include "routines/TextRoutines.h"

#include <QSqlQuery>

namespace qv::nfe {

void MunicipalitySearch::search(Query& query, const QString& text) {
    if (text.isEmpty())
        return;
    query.close();
    query.clearSql();
    query.addSql(QStringLiteral("select * from municipios"));
    query.addSql(QStringLiteral("where Municipio like :nome ESCAPE '!'"));
    query.addSql(QStringLiteral("order by Municipio"));
    // "são" searches for "%SAO%". The escaping must use the "!" named in the SQL, so that a typed
    // "%" matches itself.
    query.param(0).setAsString(QStringLiteral("%") + LikeEscaped(RemoveAccents(text.toUpper())) +
                               QStringLiteral("%"));
    query.open();
}

QString MunicipalitySearch::codeOf(Connection& connection, const QString& city, const QString& uf) {
    // Should two rows share name and state, the lowest code is taken.
    return connection
        .scalar(QStringLiteral("select Codigo from municipios where Municipio = ? and UF = ? "
                               "order by Codigo limit 1"),
                {RemoveAccents(city.trimmed().toUpper()), uf.trimmed().toUpper()})
        .toString();
}

} // namespace qv::nfe
