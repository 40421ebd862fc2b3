/*
 * Plays the checking side of a tax authority for tests: XML goes in, and lists of problems or
 * numbered refusals come out. CheckMessage unwraps the SOAP envelope, picks a schema by the
 * message's name, then runs the schema, signature and QR Code checks over one serialised copy.
 * CheckNotes, NoteEmissions and CheckEventDates read the business content instead, and the
 * emissions found by one feed the date check of another. The public checks take one shared lock
 * and the helpers assume it is held, so helpers must not call back into those public checks.
 * Parsed schemas are kept for the life of the process.
 */
#include "tests/support/nfe/AuthorityChecks.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace qv::test {

namespace {

// Lets DocPtr free the whole tree on every return path. Any xmlNode pointer taken from a document
// is valid only while its DocPtr lives.
struct DocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocDeleter>;

// One lock for everything below: libxml2's schema contexts and xmlsec are
// used by the authority's threads and the tests' own.
std::mutex& Lock() {
    // Allocated and not deleted, so a thread still running while the program's statics are
    // destroyed finds a usable mutex. It is not recursive: a function that holds it and calls
    // another one that locks it would hang.
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

// Swallows libxml2's messages, which would otherwise go to the error output; a failed parse is
// told by the null document instead.
void Quiet(void*, xmlErrorPtr) {}

// Gives null for malformed XML, which each caller must test. The error handler is set on each call
// because libxml2 keeps it per thread, and several threads come through here. XML_PARSE_NONET
// keeps the parser from fetching anything over the network.
DocPtr Parse(const QByteArray& xml) {
    xmlSetStructuredErrorFunc(nullptr, Quiet);
    return DocPtr(
        xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET));
}

// The local name only: libxml2 keeps the prefix apart in the node's namespace, so `soap:Envelope`
// and `env:Envelope` both give "Envelope".
QString Name(const xmlNode* node) {
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name));
}

// The text of the node and all its descendants, trimmed. A null node gives an empty string, since
// libxml2 returns null content for it; the rules below lean on this when they write
// Text(Child(...)) for an element that may be absent.
QString Text(xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content)).trimmed();
    xmlFree(content);
    return text;
}

// Walks the node, its following siblings and all their descendants in document order, each parent
// before its children. Pass `node->children` to leave the node itself out. The next sibling is
// read after the visit, so a visitor must not unlink or free the node it is given.
void ForEachElement(xmlNode* node, const std::function<void(xmlNode*)>& visit) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        visit(node);
        ForEachElement(node->children, visit);
    }
}

// Searches at any depth and keeps the first match in document order; the walk still runs to its
// end. Where the same name occurs at several levels, Child is the one to use.
xmlNode* FirstElement(xmlNode* node, const QString& name) {
    xmlNode* found = nullptr;
    ForEachElement(node, [&](xmlNode* n) {
        if (!found && Name(n) == name)
            found = n;
    });
    return found;
}

// Skips the text and comments that may stand before the first element. Null for a null parent, so
// calls can be chained without tests between them.
xmlNode* FirstChildElement(xmlNode* parent) {
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            return n;
    return nullptr;
}

// Writes the document as UTF-8 with no reformatting, because added whitespace would change the
// content that signatures digest. The save context must be closed before the buffer is read:
// closing is what flushes the last of the output into it.
QByteArray Serialise(xmlDoc* doc) {
    xmlBuffer* buffer = xmlBufferCreate();
    xmlSaveCtxt* save = xmlSaveToBuffer(buffer, "UTF-8", 0);
    xmlSaveDoc(save, doc);
    xmlSaveClose(save);
    QByteArray out(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                   xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return out;
}

// Called by libxml2 for each schema error, with `list` being the QStringList handed over at
// registration. An entry reads like "linha 12: ...", the line counted in the text that was parsed
// for the validation.
void CollectError(void* list, xmlErrorPtr error) {
    if (error)
        static_cast<QStringList*>(list)->append(
            QStringLiteral("linha %1: %2")
                .arg(error->line)
                .arg(QString::fromUtf8(error->message).trimmed()));
}

// Parses a schema once per path and hands out the cached one afterwards. The cache owns it, so
// callers must not free it. The map has no lock of its own and relies on the one the caller holds.
// A schema that fails to load is not cached: it is tried again, and reported again, at the next
// call.
xmlSchema* SchemaOf(const QString& path, QStringList& problems) {
    static std::map<QString, xmlSchema*>* schemas = new std::map<QString, xmlSchema*>;
    if (auto found = schemas->find(path); found != schemas->end())
        return found->second;
    xmlSchemaParserCtxt* parser = xmlSchemaNewParserCtxt(path.toUtf8().constData());
    xmlSchema* schema = parser ? xmlSchemaParse(parser) : nullptr;
    if (parser)
        xmlSchemaFreeParserCtxt(parser);
    if (!schema) {
        problems << QStringLiteral("schema ilegível: ") + path;
        return nullptr;
    }
    schemas->emplace(path, schema);
    return schema;
}

// An empty list means the document is valid. Malformed XML and an unreadable schema each end the
// check early with a problem of their own.
QStringList ValidateLocked(const QByteArray& xml, const QString& schemaPath) {
    QStringList problems;
    DocPtr doc = Parse(xml);
    if (!doc)
        return {QStringLiteral("XML mal formado")};
    xmlSchema* schema = SchemaOf(schemaPath, problems);
    if (!schema)
        return problems;
    xmlSchemaValidCtxt* context = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(context, CollectError, &problems);
    const int outcome = xmlSchemaValidateDoc(context, doc.get());
    xmlSchemaFreeValidCtxt(context);
    // libxml2 returns a positive code for an invalid document and a negative one for an internal
    // failure. Either may come without a collected message, and this entry keeps such a failure
    // from looking like a valid document.
    if (outcome != 0 && problems.isEmpty())
        problems << QStringLiteral("documento não valida contra ") +
                        QFileInfo(schemaPath).fileName();
    return problems;
}

// xmlsec asks for this order: the library first, then the crypto application layer, then the
// crypto engine. It happens once per process, at the first signature check, and is not undone, so
// later checks can rely on it.
void InitialiseXmlSec() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlSecInit();
        xmlSecCryptoAppInit(nullptr);
        xmlSecCryptoInit();
        // Failures are reported as problems, not printed.
        xmlSecErrorsSetCallback(
            [](const char*, int, const char*, const char*, const char*, int, const char*) {});
    });
}

// Verifies every XML signature in the document against the one trusted CA given as a PEM file.
// `count` is written only when the XML parses, so a caller should set it beforehand. No signature
// at all is no problem here: the count is how a caller notices.
QStringList VerifyLocked(const QByteArray& xml, const QString& trustedCaPem, int* count) {
    InitialiseXmlSec();
    QStringList problems;
    int found = 0;
    DocPtr doc = Parse(xml);
    if (!doc)
        return {QStringLiteral("XML mal formado")};
    xmlSecKeysMngr* keys = xmlSecKeysMngrCreate();
    xmlSecCryptoAppDefaultKeysMngrInit(keys);
    // An unreadable CA is noted but does not end the check, so the signatures are still counted
    // and each gets its own outcome.
    if (xmlSecCryptoAppKeysMngrCertLoad(keys, trustedCaPem.toUtf8().constData(),
                                        xmlSecKeyDataFormatPem, xmlSecKeyDataTypeTrusted) < 0)
        problems << QStringLiteral("CA confiável ilegível: ") + trustedCaPem;

    // The signed elements are named by their Id attribute.
    std::vector<xmlNode*> signatures;
    // A signature's reference such as "#NFe35..." resolves only to an attribute registered as an
    // ID, and without a DTD libxml2 does not know that `Id` is one. The signatures are only
    // gathered during this walk and verified after it, so every Id is registered before the first
    // reference is followed.
    ForEachElement(xmlDocGetRootElement(doc.get()), [&](xmlNode* node) {
        if (xmlAttr* id = xmlHasProp(node, reinterpret_cast<const xmlChar*>("Id"))) {
            xmlChar* value = xmlNodeListGetString(doc.get(), id->children, 1);
            // Registers a value only if it is not yet known: with a repeated Id, the first element
            // in the document keeps it.
            if (value && !xmlGetID(doc.get(), value))
                xmlAddID(nullptr, doc.get(), value, id);
            xmlFree(value);
        }
        if (xmlStrEqual(node->name, xmlSecNodeSignature) && node->ns &&
            xmlStrEqual(node->ns->href, xmlSecDSigNs))
            signatures.push_back(node);
    });
    for (xmlNode* signature : signatures) {
        ++found;
        xmlSecDSigCtx* context = xmlSecDSigCtxCreate(keys);
        const int outcome = xmlSecDSigCtxVerify(context, signature);
        // Two separate results: a negative outcome means the processing itself failed, while a
        // signature that was processed but does not match returns normally and shows only in the
        // status. Testing the outcome alone would let a wrong signature through.
        if (outcome < 0)
            problems << QStringLiteral("assinatura %1: não pôde ser verificada").arg(found);
        else if (context->status != xmlSecDSigStatusSucceeded)
            problems << QStringLiteral("assinatura %1: inválida").arg(found);
        xmlSecDSigCtxDestroy(context);
    }
    // Destroyed after the last signature context, since each of them was created on these keys.
    xmlSecKeysMngrDestroy(keys);
    if (count)
        *count = found;
    return problems;
}

// An absent attribute gives an empty string, the same as an empty one.
QString Attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// Upper case matters, because the QR Code's hash is compared with this text exactly, case
// included.
QString Sha1Hex(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

// Recomputes the hash in the QR Code of each NFC-e (model 65) from its own text and the secret
// code filed under its token. Other models are passed over. `count` includes notes whose QR Code
// is missing or wrong, and is left untouched when the XML does not parse.
QStringList CheckQrLocked(const QByteArray& xml, const QMap<int, QString>& cscByToken, int* count) {
    QStringList problems;
    int checked = 0;
    DocPtr doc = Parse(xml);
    if (!doc)
        return {QStringLiteral("XML mal formado")};
    ForEachElement(xmlDocGetRootElement(doc.get()), [&](xmlNode* nfe) {
        if (Name(nfe) != QLatin1String("NFe"))
            return;
        xmlNode* mod = FirstElement(nfe->children, QStringLiteral("mod"));
        if (!mod || Text(mod) != QLatin1String("65"))
            return;
        ++checked;
        xmlNode* inf = FirstElement(nfe->children, QStringLiteral("infNFe"));
        // The Id attribute is the access key behind a three-letter prefix, "NFe", which is dropped
        // to compare it with the key in the QR Code.
        const QString key = inf ? Attribute(inf, "Id").mid(3) : QString();
        xmlNode* qr = FirstElement(nfe->children, QStringLiteral("qrCode"));
        if (!qr) {
            problems << QStringLiteral("NFC-e %1 sem qrCode").arg(key);
            return;
        }
        const QString text = Text(qr);
        QString payload;
        QString token;
        QString hash;
        QString qrKey;
        // The short form, fields parted by bars. From "?p=KEY|2|1|1|HASH" the payload is
        // "KEY|2|1|1", the hash is what follows the last bar, the token is the payload's last
        // field, "1", and the key its first.
        if (const int p = text.indexOf(QLatin1String("?p=")); p >= 0) {
            const QString params = text.mid(p + 3);
            const int last = params.lastIndexOf(QLatin1Char('|'));
            payload = params.left(last);
            hash = params.mid(last + 1);
            token = payload.mid(payload.lastIndexOf(QLatin1Char('|')) + 1);
            qrKey = payload.section(QLatin1Char('|'), 0, 0);
        } else {
            // The long form, named parameters. From
            // "chNFe=KEY&...&cIdToken=000001&cHashQRCode=HASH" the payload runs from "chNFe=" up
            // to "&cHashQRCode=", which is 13 characters long. The token is everything after
            // "cIdToken=", so that parameter has to be the last before the hash.
            const int start = text.indexOf(QLatin1String("chNFe="));
            const int hashAt = text.indexOf(QLatin1String("&cHashQRCode="));
            payload = text.mid(start, hashAt - start);
            hash = text.mid(hashAt + 13);
            token = payload.mid(payload.indexOf(QLatin1String("cIdToken=")) + 9);
            qrKey = payload.section(QLatin1Char('&'), 0, 0).mid(6);
        }
        // A wrong key does not end the check: the hash is still tested, so one note may give two
        // problems.
        if (qrKey != key)
            problems << QStringLiteral("NFC-e %1: chave do QR Code difere (%2)").arg(key, qrKey);
        // Compared as a number, so "000001" and "1" name the same entry. With no known code the
        // hash cannot be computed, and the check of this note stops there.
        const int tokenId = token.toInt();
        if (!cscByToken.contains(tokenId)) {
            problems << QStringLiteral("NFC-e %1: CSC desconhecido (token %2)").arg(key, token);
            return;
        }
        // The secret code is joined straight to the payload, with no separator, before hashing.
        if (Sha1Hex(payload + cscByToken.value(tokenId)) != hash)
            problems << QStringLiteral("NFC-e %1: hash do QR Code não confere").arg(key);
    });
    if (count)
        *count = checked;
    return problems;
}

// Each detEvento against "e" + its event type + "_v" + its version, when
// the package folder has that schema.
void CheckEventDetails(xmlNode* message, const QString& folder, CheckResult& result) {
    ForEachElement(message->children, [&](xmlNode* details) {
        if (Name(details) != QLatin1String("detEvento"))
            return;
        // The type stands beside the details under the same parent, so each event of a batch gets
        // its own. Type 110111 with versao 1.00 looks for "e110111_v1.00.xsd" in the folder.
        xmlNode* type = FirstElement(details->parent->children, QStringLiteral("tpEvento"));
        const QString schema = folder + QStringLiteral("/e") + (type ? Text(type) : QString()) +
                               QStringLiteral("_v") + Attribute(details, "versao") +
                               QStringLiteral(".xsd");
        // A missing schema is no problem; DetailSchemas lists those that were found, so a caller
        // can tell whether the details were checked.
        if (!QFileInfo::exists(schema))
            return;
        result.DetailSchemas << schema;
        // The details become the root of a document of their own, as their schema expects. Their
        // namespace may be declared on an ancestor that is not copied, so the declarations are
        // reconciled into the copy before it is serialised and parsed again.
        DocPtr own(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
        xmlNode* copy = xmlDocCopyNode(details, own.get(), 1);
        xmlDocSetRootElement(own.get(), copy);
        xmlReconciliateNs(own.get(), copy);
        result.Problems << ValidateLocked(Serialise(own.get()), schema);
    });
}

// The direct child element of that name; null when absent.
xmlNode* Child(xmlNode* parent, const char* name) {
    // Looks at direct children only, because the layout reuses names at several levels: `vProd` is
    // both in an item's `prod` and in the note's `ICMSTot`.
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE &&
            xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(name)))
            return n;
    return nullptr;
}

// An amount's text in cents, rounded half away from zero past the second
// decimal, as the layout's two-decimal fields are compared.
qint64 CentsOf(const QString& text) {
    // Worked on the text in whole cents, so sums can be compared exactly without binary fractions.
    // The sign is taken off first and put back last, which makes the rounding symmetrical.
    QString t = text.trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        t.remove(0, 1);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? t : t.left(dot);
    QString decimals = dot < 0 ? QString() : t.mid(dot + 1);
    // Padding first makes three digits certain: "1.2" gives "200" and 120 cents. "10.005" gives
    // "005", so 1000 cents and one more for the third digit, 1001; "-1.235" gives -124. Digits
    // past the third are ignored.
    decimals = (decimals + QStringLiteral("000")).left(3);
    qint64 cents = whole.toLongLong() * 100 + decimals.left(2).toLongLong();
    if (decimals.at(2) >= QLatin1Char('5'))
        ++cents;
    return negative ? -cents : cents;
}

// The amount of the child of that name, in cents; 0 when absent.
qint64 Cents(xmlNode* parent, const char* name) {
    xmlNode* child = Child(parent, name);
    // Absent and zero are the same here; where presence itself matters, the rules call Child.
    return child ? CentsOf(Text(child)) : 0;
}

using Broken = std::pair<int, QString>;

// Whether an item's ICMS lets a state that refuses an exempt recipient
// take one, as the published rejection tables except it: an item under tax
// substitution (CST 10, 30, 60 or 70, CSOSN 201, 202, 203 or 500, or any
// group charging ST) or of CST 40 or 41, CSOSN 103, 300 or 400.
bool ExemptsTheRecipientRule(xmlNode* det) {
    static const QStringList csts = {QStringLiteral("10"), QStringLiteral("30"),
                                     QStringLiteral("40"), QStringLiteral("41"),
                                     QStringLiteral("60"), QStringLiteral("70")};
    static const QStringList csosns = {
        QStringLiteral("103"), QStringLiteral("201"), QStringLiteral("202"), QStringLiteral("203"),
        QStringLiteral("300"), QStringLiteral("400"), QStringLiteral("500")};
    // The ICMS element wraps a single group whose name varies with the tax situation, so the group
    // is taken by position and not by name.
    xmlNode* icms = FirstChildElement(Child(Child(det, "imposto"), "ICMS"));
    if (!icms)
        return false;
    if (xmlNode* cst = Child(icms, "CST"); cst && csts.contains(Text(cst)))
        return true;
    if (xmlNode* csosn = Child(icms, "CSOSN"); csosn && csosns.contains(Text(csosn)))
        return true;
    // The amount must be above zero: a group that carries `vICMSST` as 0.00 does not except the
    // item.
    return Child(icms, "vICMSST") != nullptr && CentsOf(Text(Child(icms, "vICMSST"))) > 0;
}

// The states whose authority refuses a recipient exempt from state
// registration (indicator 2), unless an item is excepted.
bool RefusesExemptRecipient(xmlNode* infNFe, const QString& uf) {
    static const QStringList states = {
        QStringLiteral("AM"), QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("GO"),
        QStringLiteral("MG"), QStringLiteral("MS"), QStringLiteral("MT"), QStringLiteral("PA"),
        QStringLiteral("PE"), QStringLiteral("RN"), QStringLiteral("SE"), QStringLiteral("SP")};
    if (!states.contains(uf))
        return false;
    // One excepted item is enough to let the whole note through. An empty or unlisted state has
    // already passed above.
    for (xmlNode* det = infNFe->children; det; det = det->next)
        if (det->type == XML_ELEMENT_NODE && Name(det) == QLatin1String("det") &&
            ExemptsTheRecipientRule(det))
            return false;
    return true;
}

// The recipient's state registration against its indicator, as the layout
// has it: a taxpayer (1) names its registration; an exempt one (2) names
// none, and only in a state that takes an exempt recipient; a non-taxpayer
// (9) is a final consumer; an NFC-e's consumer has no registration.
std::optional<Broken> RecipientOf(xmlNode* infNFe) {
    // A note without a recipient has nothing to check here. An absent indicator reads as empty and
    // matches none of the cases below.
    xmlNode* dest = Child(infNFe, "dest");
    if (!dest)
        return std::nullopt;
    xmlNode* ide = Child(infNFe, "ide");
    const QString indicator = Text(Child(dest, "indIEDest"));
    xmlNode* ie = Child(dest, "IE");
    // An empty IE element does not count as a registration. Indicator 1 with an empty IE is
    // therefore refused with 232, while for indicator 2 the mere presence of the element is enough
    // for 791.
    const bool registered = ie && !Text(ie).isEmpty();
    if (Text(Child(ide, "mod")) == QLatin1String("65") && registered)
        return Broken{729, QStringLiteral("Rejeição: NFC-e com informação da IE do destinatário")};
    if (indicator == QLatin1String("1") && !registered)
        return Broken{232, QStringLiteral("Rejeição: IE do destinatário não informada")};
    if (indicator == QLatin1String("2") && ie)
        return Broken{791, QStringLiteral("Rejeição: NF-e com indicação de destinatário isento de "
                                          "IE, com a informação da IE do destinatário")};
    // Reached only when the recipient names no IE, since the case above has taken the others.
    if (indicator == QLatin1String("2") &&
        RefusesExemptRecipient(infNFe, Text(Child(Child(dest, "enderDest"), "UF"))))
        return Broken{805, QStringLiteral("Rejeição: A SEFAZ do destinatário não permite "
                                          "Contribuinte Isento de Inscrição Estadual")};
    if (indicator == QLatin1String("9") && Text(Child(ide, "indFinal")) != QLatin1String("1"))
        return Broken{696, QStringLiteral("Rejeição: Operação com não contribuinte deve indicar "
                                          "operação com consumidor final")};
    return std::nullopt;
}

// Each payment's form against the layout's table of forms, and what a form
// asks beside it: a card's group for a credit or debit card, a description
// for "other". The statuses 883 and 441 are this authority's own.
std::optional<Broken> PaymentFormsOf(xmlNode* pag) {
    static const QStringList known = {
        QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
        QStringLiteral("05"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
        QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15"), QStringLiteral("16"),
        QStringLiteral("17"), QStringLiteral("18"), QStringLiteral("19"), QStringLiteral("90"),
        QStringLiteral("99")};
    // Stops at the first payment that breaks a rule. A null `pag` has no payments and passes.
    for (xmlNode* detPag = pag ? pag->children : nullptr; detPag; detPag = detPag->next) {
        if (detPag->type != XML_ELEMENT_NODE || Name(detPag) != QLatin1String("detPag"))
            continue;
        // A missing tPag reads as empty, which is not in the table, so it is refused with 883 as
        // an unknown code is.
        const QString form = Text(Child(detPag, "tPag"));
        if (!known.contains(form))
            return Broken{883, QStringLiteral("Rejeição: Meio de pagamento (tPag %1) não previsto "
                                              "no leiaute")
                                   .arg(form)};
        const bool card = form == QLatin1String("03") || form == QLatin1String("04");
        if (card && !Child(detPag, "card"))
            return Broken{391, QStringLiteral("Rejeição: Não informados os dados do cartão de "
                                              "crédito / débito nas Formas de Pagamento da Nota "
                                              "Fiscal")};
        if (form == QLatin1String("99") && Text(Child(detPag, "xPag")).isEmpty())
            return Broken{441, QStringLiteral("Rejeição: Obrigatória a informação da descrição do "
                                              "meio de pagamento para meio de pagamento igual a "
                                              "Outros")};
    }
    return std::nullopt;
}

// The first rule of the note it breaks, in the order the authority checks
// them (the recipient, the totals, the bill, the payments): status and text
// as the authority publishes them; nothing when the note passes.
std::optional<Broken> NoteRulesOf(xmlNode* infNFe) {
    // One rule broken is enough: the order of the returns decides which status a note with several
    // faults gets.
    if (const auto broken = RecipientOf(infNFe))
        return broken;
    qint64 vBC = 0, vICMS = 0, vProd = 0, vFrete = 0, vSeg = 0, vDesc = 0, vOutro = 0;
    for (xmlNode* det = infNFe->children; det; det = det->next) {
        if (det->type != XML_ELEMENT_NODE || Name(det) != QLatin1String("det"))
            continue;
        xmlNode* prod = Child(det, "prod");
        xmlNode* indTot = Child(prod, "indTot");
        // An item marked as not part of the total (indTot other than 1) leaves out its product
        // value only; its freight, insurance, discount and other charges are still added. An
        // absent indTot counts as 1.
        if (!indTot || Text(indTot) == QLatin1String("1"))
            vProd += Cents(prod, "vProd");
        vFrete += Cents(prod, "vFrete");
        vSeg += Cents(prod, "vSeg");
        vDesc += Cents(prod, "vDesc");
        vOutro += Cents(prod, "vOutro");
        // A group without vBC or vICMS, or an item with no ICMS group, adds zero.
        xmlNode* icms = FirstChildElement(Child(Child(det, "imposto"), "ICMS"));
        vBC += Cents(icms, "vBC");
        vICMS += Cents(icms, "vICMS");
    }
    xmlNode* total = Child(infNFe, "total");
    xmlNode* t = Child(total, "ICMSTot");
    // Returning here also skips the bill and the payments, as both come later.
    if (!t)
        return std::nullopt; // the schema's business
    // Compares in cents with no tolerance. A total the note leaves out counts as zero, so it
    // differs only if the items add up to something.
    const auto differs = [&](const char* name, qint64 items) { return Cents(t, name) != items; };
    const QString items = QStringLiteral(" difere do somatório dos itens");
    if (differs("vBC", vBC))
        return Broken{531, QStringLiteral("Rejeição: Total da BC ICMS") + items};
    if (differs("vICMS", vICMS))
        return Broken{532, QStringLiteral("Rejeição: Total do ICMS") + items};
    if (differs("vProd", vProd))
        return Broken{564, QStringLiteral("Rejeição: Total do Produto / Serviço") + items};
    if (differs("vFrete", vFrete))
        return Broken{535, QStringLiteral("Rejeição: Total do Frete") + items};
    if (differs("vSeg", vSeg))
        return Broken{536, QStringLiteral("Rejeição: Total do Seguro") + items};
    if (differs("vDesc", vDesc))
        return Broken{537, QStringLiteral("Rejeição: Total do Desconto") + items};
    if (differs("vOutro", vOutro))
        return Broken{604, QStringLiteral("Rejeição: Total do vOutro") + items};
    // Built from the note's declared totals, not from its items: products less discount and
    // relieved ICMS, plus the taxes and charges, plus services. With products 100.00, discount
    // 10.00 and freight 5.00 and the rest absent, vNF must be 95.00.
    const qint64 vNF = Cents(t, "vProd") - Cents(t, "vDesc") - Cents(t, "vICMSDeson") +
                       Cents(t, "vST") + Cents(t, "vFCPST") + Cents(t, "vFrete") +
                       Cents(t, "vSeg") + Cents(t, "vOutro") + Cents(t, "vII") + Cents(t, "vIPI") +
                       Cents(t, "vIPIDevol") + Cents(Child(total, "ISSQNtot"), "vServ");
    if (Cents(t, "vNF") != vNF)
        return Broken{610, QStringLiteral("Rejeição: Total da NF difere do somatório dos Valores "
                                          "compõe o valor Total da NF.")};

    // The bill: its duplicates add up to its invoice's net value.
    if (xmlNode* cobr = Child(infNFe, "cobr")) {
        qint64 billed = 0;
        bool anyDuplicate = false;
        for (xmlNode* dup = cobr->children; dup; dup = dup->next) {
            if (dup->type != XML_ELEMENT_NODE || Name(dup) != QLatin1String("dup"))
                continue;
            anyDuplicate = true;
            billed += Cents(dup, "vDup");
        }
        xmlNode* fat = Child(cobr, "fat");
        // Compared only when there are duplicates and the invoice states a net value; a bill with
        // just one of the two passes.
        if (anyDuplicate && Child(fat, "vLiq") && billed != Cents(fat, "vLiq"))
            return Broken{851, QStringLiteral("Rejeição: Soma do valor das parcelas difere do "
                                              "Valor Líquido da Fatura")};
    }

    // Payments: each in a form the layout takes; a note of adjustment or
    // return, or one paid by "no payment" (90), pays nothing.
    xmlNode* pag = Child(infNFe, "pag");
    // Comes before the exits below, so the forms are checked even on notes whose amounts are not.
    if (const auto broken = PaymentFormsOf(pag))
        return broken;
    xmlNode* ide = Child(infNFe, "ide");
    const QString finNFe = Text(Child(ide, "finNFe"));
    // Purposes 3 and 4 are adjustment and return.
    if (finNFe == QLatin1String("3") || finNFe == QLatin1String("4"))
        return std::nullopt;
    if (!pag)
        return std::nullopt;
    qint64 paid = 0;
    bool any = false;
    for (xmlNode* detPag = pag->children; detPag; detPag = detPag->next) {
        if (detPag->type != XML_ELEMENT_NODE || Name(detPag) != QLatin1String("detPag"))
            continue;
        if (Text(Child(detPag, "tPag")) == QLatin1String("90"))
            continue;
        any = true;
        paid += Cents(detPag, "vPag");
    }
    // No payment other than form 90, so there is no sum to hold against the note's total.
    if (!any)
        return std::nullopt;
    xmlNode* vTroco = Child(pag, "vTroco");
    const qint64 note = Cents(t, "vNF");
    // For a note of 50.00: 40.00 paid gives 865; 60.00 without vTroco gives 866; 60.00 with a
    // change of 5.00 gives 869, and with 10.00 it passes.
    if (paid < note)
        return Broken{865, QStringLiteral("Rejeição: Total dos pagamentos menor que o total da "
                                          "nota")};
    if (paid > note && !vTroco)
        return Broken{866, QStringLiteral("Rejeição: Ausência de troco quando o valor dos "
                                          "pagamentos informados for maior que o total da nota")};
    // Also covers an exact payment: a vTroco given there must be zero.
    if (vTroco && paid - CentsOf(Text(vTroco)) != note)
        return Broken{869, QStringLiteral("Rejeição: Valor do troco incorreto")};
    return std::nullopt;
}

} // namespace

// The path is a macro's text, fixed when the program is built.
QString AuthorityChecks::SchemasFolder() {
    return QStringLiteral(QV_SCHEMAS_DIR);
}

// Maps a message's root element to its schema file. An empty result means the name is not known,
// and CheckMessage decides whether that is a problem. `eventType` matters only for envEvento.
QString AuthorityChecks::SchemaFor(const QString& messageName, const QString& eventType) {
    const QString pl = SchemasFolder() + QStringLiteral("/PL_009_V4/");
    static const QMap<QString, QString> byMessage = {
        {QStringLiteral("NFe"), QStringLiteral("nfe_v4.00.xsd")},
        {QStringLiteral("enviNFe"), QStringLiteral("enviNFe_v4.00.xsd")},
        {QStringLiteral("nfeProc"), QStringLiteral("procNFe_v4.00.xsd")},
        {QStringLiteral("consStatServ"), QStringLiteral("consStatServ_v4.00.xsd")},
        {QStringLiteral("consReciNFe"), QStringLiteral("consReciNFe_v4.00.xsd")},
        {QStringLiteral("consSitNFe"), QStringLiteral("consSitNFe_v4.00.xsd")},
        {QStringLiteral("inutNFe"), QStringLiteral("inutNFe_v4.00.xsd")},
    };
    if (byMessage.contains(messageName))
        return pl + byMessage.value(messageName);
    if (messageName == QLatin1String("distDFeInt"))
        return SchemasFolder() + QStringLiteral("/DistDFe_v1.01/distDFeInt_v1.01.xsd");
    if (messageName == QLatin1String("envEvento")) {
        // The generic envelope of the package; each event's details are
        // checked against their own type's schema (DetailSchemas).
        if (eventType == QLatin1String("110140"))
            return SchemasFolder() + QStringLiteral("/Evento_EPEC_v1.00/envEPEC_v1.00.xsd");
        // Matches by prefix, so 210200 and its siblings share one envelope schema. A type such as
        // 110111 falls through to the generic one.
        if (eventType.startsWith(QLatin1String("2102")))
            return SchemasFolder() +
                   QStringLiteral("/Evento_ManifDest_v1.00/envConfRecebto_v1.00.xsd");
        return pl + QStringLiteral("envEvento_v1.00.xsd");
    }
    return QString();
}

// Takes the lock and leaves the work to ValidateLocked, which CheckMessage calls directly because
// it already holds the lock.
QStringList AuthorityChecks::ValidateAgainstSchema(const QByteArray& xml,
                                                   const QString& schemaPath) {
    std::lock_guard<std::mutex> guard(Lock());
    return ValidateLocked(xml, schemaPath);
}

// `trustedCaPem` is the path of a PEM file, not its contents.
QStringList AuthorityChecks::VerifySignatures(const QByteArray& xml, const QString& trustedCaPem,
                                              int* count) {
    std::lock_guard<std::mutex> guard(Lock());
    return VerifyLocked(xml, trustedCaPem, count);
}

// `cscByToken` is looked up by the token's number, without leading zeros.
QStringList AuthorityChecks::CheckQrCodes(const QByteArray& xml,
                                          const QMap<int, QString>& cscByToken, int* count) {
    std::lock_guard<std::mutex> guard(Lock());
    return CheckQrLocked(xml, cscByToken, count);
}

// Runs all checks that apply and gathers their problems in one result, in the order schema, event
// details, signatures, QR Codes. Accepts either a SOAP envelope or the bare message.
CheckResult AuthorityChecks::CheckMessage(const QByteArray& soapOrDocument,
                                          const CheckSettings& settings) {
    std::lock_guard<std::mutex> guard(Lock());
    CheckResult result;
    DocPtr doc = Parse(soapOrDocument);
    xmlNode* message = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (message && Name(message) == QLatin1String("Envelope")) {
        xmlNode* body = FirstElement(message->children, QStringLiteral("Body"));
        // A missing or empty Body ends as a null message, and so in the problem reported below.
        message = FirstChildElement(body);
        if (message && Name(message) == QLatin1String("nfeDadosMsg"))
            message = FirstChildElement(message);
    }
    if (!message) {
        result.Problems << QStringLiteral("mensagem ausente ou XML mal formado");
        return result;
    }
    result.Message = Name(message);

    // The message is copied out so that it is validated as a root element, without the envelope
    // around it. `message` itself still points into `doc`, which must stay alive for the event
    // checks further down.
    DocPtr own(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    xmlDocSetRootElement(own.get(), xmlDocCopyNode(message, own.get(), 1));
    const QByteArray messageXml = Serialise(own.get());

    // The first event's type chooses the envelope's schema for the whole batch.
    xmlNode* eventType = FirstElement(message->children, QStringLiteral("tpEvento"));
    result.Schema = SchemaFor(result.Message, eventType ? Text(eventType) : QString());
    // These two messages are known but have no schema here, so they go on to the other checks
    // without a complaint.
    if (result.Schema.isEmpty() && result.Message != QLatin1String("admCscNFCe") &&
        result.Message != QLatin1String("consCad"))
        result.Problems << QStringLiteral("mensagem desconhecida: ") + result.Message;
    if (!result.Schema.isEmpty())
        result.Problems << ValidateLocked(messageXml, result.Schema);
    // The schemas of the details are looked for in the same folder as the envelope's.
    if (result.Message == QLatin1String("envEvento") && !result.Schema.isEmpty())
        CheckEventDetails(message, QFileInfo(result.Schema).path(), result);
    // Without a CA the signatures are neither verified nor counted.
    if (!settings.TrustedCaPem.isEmpty())
        result.Problems << VerifyLocked(messageXml, settings.TrustedCaPem, &result.Signatures);
    result.Problems << CheckQrLocked(messageXml, settings.CscByToken, &result.QrCodes);
    return result;
}

// Gives at most one refusal per note, for the first rule it breaks. Notes are found at any depth,
// so a batch or an envelope may be passed whole. XML that does not parse also gives an empty list,
// so that case has to be caught by CheckMessage.
QList<NoteRefusal> AuthorityChecks::CheckNotes(const QByteArray& soapOrDocument) {
    std::lock_guard<std::mutex> guard(Lock());
    QList<NoteRefusal> refusals;
    DocPtr doc = Parse(soapOrDocument);
    if (!doc)
        return refusals;
    ForEachElement(xmlDocGetRootElement(doc.get()), [&](xmlNode* nfe) {
        if (Name(nfe) != QLatin1String("NFe"))
            return;
        xmlNode* inf = Child(nfe, "infNFe");
        if (!inf)
            return;
        if (const auto broken = NoteRulesOf(inf)) {
            NoteRefusal r;
            r.Key = Attribute(inf, "Id").mid(3);
            r.TpAmb = Text(Child(Child(inf, "ide"), "tpAmb")).toInt();
            r.CStat = broken->first;
            r.XMotivo = broken->second;
            refusals << r;
        }
    });
    return refusals;
}

// Maps each note's access key to its emission time, under the same key CheckEventDates looks up.
// Notes whose date cannot be read are left out, and of two notes with one key the later in the
// document wins.
QMap<QString, QDateTime> AuthorityChecks::NoteEmissions(const QByteArray& soapOrDocument) {
    std::lock_guard<std::mutex> guard(Lock());
    QMap<QString, QDateTime> emissions;
    DocPtr doc = Parse(soapOrDocument);
    if (!doc)
        return emissions;
    ForEachElement(xmlDocGetRootElement(doc.get()), [&](xmlNode* inf) {
        if (Name(inf) != QLatin1String("infNFe"))
            return;
        const QDateTime emitted =
            QDateTime::fromString(Text(Child(Child(inf, "ide"), "dhEmi")), Qt::ISODate);
        if (emitted.isValid())
            emissions.insert(Attribute(inf, "Id").mid(3), emitted);
    });
    return emissions;
}

// `now` is passed in, so a test can choose the moment of processing. Each event gets at most one
// refusal, and an event whose date cannot be read gets none.
QList<EventRefusal> AuthorityChecks::CheckEventDates(const QByteArray& soapOrDocument,
                                                     const QDateTime& now,
                                                     const QMap<QString, QDateTime>& emissions) {
    std::lock_guard<std::mutex> guard(Lock());
    QList<EventRefusal> refusals;
    DocPtr doc = Parse(soapOrDocument);
    if (!doc)
        return refusals;
    ForEachElement(xmlDocGetRootElement(doc.get()), [&](xmlNode* inf) {
        if (Name(inf) != QLatin1String("infEvento") || !Child(inf, "dhEvento"))
            return;
        EventRefusal r;
        r.Key = Text(Child(inf, "chNFe"));
        r.TpEvento = Text(Child(inf, "tpEvento"));
        r.NSeqEvento = Text(Child(inf, "nSeqEvento")).toInt();
        r.COrgao = Text(Child(inf, "cOrgao")).toInt();
        r.TpAmb = Text(Child(inf, "tpAmb")).toInt();
        // The instant the event says: its clock time less its offset.
        const QDateTime dated =
            QDateTime::fromString(Text(Child(inf, "dhEvento")), Qt::ISODate).toUTC();
        // A key not in the map gives an invalid date, which turns the emission rule off for that
        // event; the rule on future dates still applies.
        const QDateTime emitted = emissions.value(r.Key);
        // Five minutes of clock difference are allowed: with `now` at 12:54 UTC, an event dated
        // 13:00 UTC is refused and one dated 12:59 passes.
        if (dated.isValid() && dated > now.toUTC().addSecs(300)) {
            r.CStat = 578;
            r.XMotivo = QStringLiteral(
                "Rejeição: A data do evento não pode ser maior que a data do processamento");
        } else if (dated.isValid() && emitted.isValid() && dated < emitted.toUTC()) {
            r.CStat = 577;
            r.XMotivo = QStringLiteral(
                "Rejeição: A data do evento não pode ser menor que a data de emissão da NF-e");
        } else {
            return;
        }
        refusals << r;
    });
    return refusals;
}

} // namespace qv::test
