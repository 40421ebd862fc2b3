/*
 * Validates XML text against an XSD schema with libxml2 and returns the messages as one string.
 * SchemaErrors() gets the parsed schema from a cache shared by the whole process, parses the text
 * and runs the validator, with one callback gathering the messages of both schema parsing and
 * validation.
 */
#include "tests/support/SchemaCheck.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace qv::test {

namespace {

// libxml2 calls this with a printf format; the context is the QString to append to. A message
// longer than 1023 bytes is cut.
void CollectMessage(void* context, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char buffer[1024];
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    static_cast<QString*>(context)->append(QString::fromUtf8(buffer));
}

struct SchemaDeleter {
    void operator()(xmlSchema* schema) const { xmlSchemaFree(schema); }
};

// Parsed schemas, kept for the whole test program: each package is parsed once.
xmlSchema* ParsedSchema(const QString& path, QString& errors) {
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<xmlSchema>> schemas;
    // Held during parsing too, so two threads cannot parse the same schema at once. The cache owns
    // the result and callers must not free it.
    const QMutexLocker lock(&mutex);
    if (const auto it = schemas.constFind(path); it != schemas.constEnd())
        return it->get();
    xmlSchemaParserCtxt* parser = xmlSchemaNewParserCtxt(path.toUtf8().constData());
    xmlSchemaSetParserErrors(parser, CollectMessage, CollectMessage, &errors);
    xmlSchema* schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    // A failed parse is not cached, so the next call tries again and collects its errors anew.
    if (schema)
        schemas.insert(path, std::shared_ptr<xmlSchema>(schema, SchemaDeleter()));
    return schema;
}

} // namespace

QString SchemaPath(const QString& relativePath) {
    return QStringLiteral(QV_SCHEMAS_DIR "/") + relativePath;
}

QString SchemaErrors(const QString& schema, const QString& xml) {
    QString errors;
    xmlSchema* parsed = ParsedSchema(SchemaPath(schema), errors);
    if (!parsed)
        return QStringLiteral("schema not loaded: ") + errors;
    const QByteArray bytes = xml.toUtf8();
    // XML_PARSE_NONET keeps the parser from fetching anything over the network.
    xmlDoc* document = xmlReadMemory(bytes.constData(), int(bytes.size()), "message.xml", "UTF-8",
                                     XML_PARSE_NONET);
    if (!document)
        return QStringLiteral("not well-formed XML");
    xmlSchemaValidCtxt* validator = xmlSchemaNewValidCtxt(parsed);
    xmlSchemaSetValidErrors(validator, CollectMessage, CollectMessage, &errors);
    const int result = xmlSchemaValidateDoc(validator, document);
    xmlSchemaFreeValidCtxt(validator);
    xmlFreeDoc(document);
    // An empty string reads as success, so a failure without a message needs a text.
    if (result != 0 && errors.isEmpty())
        errors = QStringLiteral("not valid");
    return errors;
}

} // namespace qv::test
