/*
 * Resolves schema names below the folder AuthorityChecks reports and passes the XML as UTF-8 to
 * its validator, joining the messages with newlines.
 */
#include "tests/support/nfe/SchemaCheck.h"

#include "tests/support/nfe/AuthorityChecks.h"

namespace qv::test {

QString SchemaPath(const QString& relativePath) {
    return AuthorityChecks::SchemasFolder() + QLatin1Char('/') + relativePath;
}

QString SchemaErrors(const QString& schema, const QString& xml) {
    return AuthorityChecks::ValidateAgainstSchema(xml.toUtf8(), SchemaPath(schema))
        .join(QLatin1Char('\n'));
}

} // namespace qv::test
