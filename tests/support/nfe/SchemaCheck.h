#pragma once

#include <QString>

namespace qv::test {

// Validation of the XML the program writes against the tax authority's
// schema packages (the shared schemas folder), through the same libxml2
// validator the fake authority uses.

// A file of the schema packages, such as "PL_009_V4/consStatServ_v4.00.xsd".
QString SchemaPath(const QString& relativePath);

// The validation messages of the XML text against the schema (a path
// relative to the packages' folder), one per line; empty when the text
// validates.
QString SchemaErrors(const QString& schema, const QString& xml);

} // namespace qv::test
