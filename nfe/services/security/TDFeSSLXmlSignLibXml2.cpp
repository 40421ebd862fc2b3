/*
 * Signs XML, validates it against a schema and checks its signature with libxml2, leaving hashing
 * and key operations to the owner. Assinar drops an earlier signature, canonicalises and digests
 * the content, inserts a Signature template, then fills DigestValue, SignatureValue and
 * X509Certificate in that order. ValidarAssinatura goes the other way: it recomputes the digest,
 * then loads the certificate found in the signature and verifies SignedInfo with it. Both share
 * the canonicalisation helpers, so a change there alters what is signed and what is accepted
 * alike. Parsed schemas are the only state kept between calls.
 */
#include "nfe/services/security/TDFeSSLXmlSignLibXml2.h"

#include "nfe/model/EQvDFeException.h"
#include "nfe/model/SignatureAlgorithms.h"
#include "nfe/model/SignatureRoutines.h"
#include "nfe/services/security/TDFeSSL.h"

#include <QBuffer>
#include <QFileInfo>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>

#include <map>
#include <memory>
#include <mutex>

namespace qv::nfe {

namespace {

struct DocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocDeleter>;

const char kUtf8Declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

void IgnoreErrors(void*, xmlErrorPtr) {}

// Once per process: the parser's globals. Then, per calling thread, the
// error output goes nowhere (the messages are read from the last error).
void SetUpLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
    // Kept outside call_once because libxml2 holds this handler per thread; each public operation
    // therefore starts with SetUpLibrary.
    xmlSetStructuredErrorFunc(nullptr, IgnoreErrors);
}

// No network, no entity substitution, no external DTD: a document cannot
// make the program read a file or an address. A document type declaration
// is refused outright; no document of the tax authority carries one.
DocPtr Parse(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    DocPtr doc(
        xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET));
    // Dropping the document makes a refused declaration look like a parse failure, so callers need
    // only test for null.
    if (doc && (doc->intSubset || doc->extSubset))
        doc.reset();
    return doc;
}

QByteArray Utf8(const QString& text) {
    return text.toUtf8();
}

// The pointer is valid only while the byte array lives and is unchanged. Keep the array in a
// local, or use the pointer within the same expression.
const xmlChar* X(const QByteArray& bytes) {
    return reinterpret_cast<const xmlChar*>(bytes.constData());
}

// "ds:Signature" becomes "Signature". libxml2 keeps the prefix out of node->name, so names must
// lose theirs before Matches compares them.
QString StripPrefix(const QString& name) {
    const int colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

bool Matches(const xmlNode* node, const QByteArray& name, const QByteArray& nameSpace) {
    if (node->type != XML_ELEMENT_NODE || !xmlStrEqual(node->name, X(name)))
        return false;
    // An empty namespace accepts the element in any namespace; otherwise the element must be bound
    // to exactly this one.
    if (nameSpace.isEmpty())
        return true;
    return node->ns && node->ns->href && xmlStrEqual(node->ns->href, X(nameSpace));
}

// The start node when it matches (or no name is given), else the first
// matching descendant in document order.
xmlNode* FindNode(xmlNode* start, const QString& name, const QString& nameSpace = QString()) {
    if (!start)
        return nullptr;
    const QByteArray n = Utf8(name.trimmed());
    const QByteArray ns = Utf8(nameSpace);
    if (n.isEmpty() || Matches(start, n, ns))
        return start;
    xmlNode* node = start->children;
    while (node && node != start) {
        if (Matches(node, n, ns))
            return node;
        // Only elements are entered. The children of an entity reference belong to the entity's
        // declaration, and climbing from there by parent links would leave this tree.
        if (node->children && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            continue;
        }
        // Climbs until some ancestor has a next sibling. Arriving back at start means the whole
        // subtree has been seen, and siblings of start are never visited.
        while (node != start && !node->next)
            node = node->parent;
        if (node != start)
            node = node->next;
    }
    return nullptr;
}

QByteArray CanonicalDocument(xmlDoc* doc) {
    xmlChar* out = nullptr;
    // With no node set the whole document is taken, and the zero leaves comments out. The result
    // is the length in bytes, negative on failure; the buffer belongs to the caller and is copied,
    // then freed with xmlFree.
    const int length = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &out);
    if (length < 0 || !out) {
        if (out)
            xmlFree(out);
        throw EQvDFeException(QStringLiteral("Erro ao aplicar transformação C14N"));
    }
    QByteArray result(reinterpret_cast<const char*>(out), length);
    xmlFree(out);
    return result;
}

// Canonical XML 1.0 of one element as XML-DSig takes a document subset: a
// copy of the element carrying every namespace declared around it.
QByteArray CanonicalizeNode(xmlDoc* doc, xmlNode* node) {
    xmlNode* root = xmlDocGetRootElement(doc);
    // A null node or the root itself needs no subset, so the document is canonicalised as it
    // stands.
    if (!node || node == root)
        return CanonicalDocument(doc);
    if (!root)
        throw EQvDFeException(QStringLiteral("Erro: Falha ao localizar o nó Raiz"));
    DocPtr copyDoc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    xmlNode* copy = copyDoc ? xmlDocCopyNode(node, copyDoc.get(), 1) : nullptr;
    if (!copy)
        throw EQvDFeException(QStringLiteral("Erro ao selecionar os elementos do XML."));
    // From here copyDoc owns the copied element, so an exception further down frees both.
    xmlDocSetRootElement(copyDoc.get(), copy);
    // SignedInfo, for example, usually inherits its namespace from Signature. Cut out without that
    // declaration it would canonicalise to other bytes and the signature would not match. Prefixes
    // already resolvable on the copy are skipped, so an inner declaration is not overridden by an
    // outer one. Only the list is freed here; its entries belong to the source document.
    if (xmlNs** inScope = xmlGetNsList(doc, node)) {
        for (xmlNs** ns = inScope; *ns; ++ns)
            if (!xmlSearchNs(copyDoc.get(), copy, (*ns)->prefix))
                xmlNewNs(copy, (*ns)->href, (*ns)->prefix);
        xmlFree(inScope);
    }
    return CanonicalDocument(copyDoc.get());
}

QByteArray CanonicalizeElementByName(xmlDoc* doc, const QString& name) {
    // An empty name means the whole document. Otherwise the first element with this local name is
    // taken, in document order and whatever its namespace.
    const QString local = StripPrefix(name);
    if (local.isEmpty())
        return CanonicalDocument(doc);
    xmlNode* root = xmlDocGetRootElement(doc);
    if (!root)
        throw EQvDFeException(QStringLiteral("Erro: Falha ao localizar o nó Raiz"));
    xmlNode* node = FindNode(root, local);
    if (!node)
        throw EQvDFeException(QStringLiteral("Erro: Falha ao localizar o nó de Assinatura"));
    return CanonicalizeNode(doc, node);
}

xmlNode* FindSignatureNode(xmlDoc* doc, const QString& infElement) {
    QString name;
    QString nameSpace;
    TDFeSSLXmlSignLibXml2::SignatureNodeDefaults(name, nameSpace);
    const QByteArray n = Utf8(name);
    const QByteArray ns = Utf8(nameSpace);
    xmlNode* root = xmlDocGetRootElement(doc);
    if (!root)
        return nullptr;
    const QString inf = StripPrefix(infElement);
    if (!inf.isEmpty()) {
        if (xmlNode* signedNode = FindNode(root, inf)) {
            xmlNode* parent = signedNode->parent;
            if (parent && parent->type == XML_ELEMENT_NODE) {
                // Walks back from the last sibling and stops at the signed element, so only a
                // Signature placed after it counts, and the last one wins. If there is none the
                // answer is null, without trying the fallback at the end.
                for (xmlNode* node = parent->last; node && node != signedNode; node = node->prev)
                    if (Matches(node, n, ns))
                        return node;
                return nullptr;
            }
            for (xmlNode* node = signedNode->next; node; node = node->next)
                if (Matches(node, n, ns))
                    return node;
            return nullptr;
        }
    }
    // Used when no signed element was named or found. The Signature must then be the very last
    // child node of the root.
    return root->last && Matches(root->last, n, ns) ? root->last : nullptr;
}

// Appends the parsed template under docElement (the root when empty) and
// returns the inserted Signature.
xmlNode* InsertSignatureNode(xmlDoc* doc, const QString& templateText, const QString& docElement) {
    // The wrapper element gives the parser a single root whatever the template holds. The template
    // must begin with the Signature element, since the first child is what gets returned and
    // searched by the callers.
    const QByteArray wrapped = Utf8(QStringLiteral("<a>") + templateText + QStringLiteral("</a>"));
    DocPtr wrapper(
        xmlReadMemory(wrapped.constData(), int(wrapped.size()), nullptr, nullptr, XML_PARSE_NONET));
    xmlNode* wrapperRoot = wrapper ? xmlDocGetRootElement(wrapper.get()) : nullptr;
    xmlNode* root = xmlDocGetRootElement(doc);
    xmlNode* target = root;
    const QString element = StripPrefix(docElement);
    if (!element.isEmpty())
        target = FindNode(root, element);
    if (!target || !wrapperRoot)
        throw EQvDFeException(QStringLiteral("Nenhum elemento encontrado"));
    // The wrapper's children move under the target; the empty wrapper goes.
    xmlNode* copy = xmlDocCopyNode(wrapperRoot, doc, 1);
    xmlNode* first = copy->children;
    for (xmlNode* child = first; child; child = child->next)
        child->parent = nullptr;
    // Detaching the children before xmlFreeNode is essential: it frees a node's whole subtree, and
    // the moved nodes would go with the wrapper.
    copy->children = copy->last = nullptr;
    xmlFreeNode(copy);
    xmlAddChildList(target, first);
    return first;
}

void SetContent(xmlNode* node, const QByteArray& text) {
    // libxml2 expects text that is already escaped here: a raw ampersand would be read as the
    // start of a reference.
    xmlNodeSetContent(node, X(text));
}

QString NodeText(xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

QByteArray Serialise(xmlDoc* doc) {
    xmlBuffer* buffer = xmlBufferCreate();
    // XML_SAVE_NO_EMPTY writes an empty element as a start and end tag instead of the short form,
    // as canonical XML also does.
    xmlSaveCtxt* save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_EMPTY);
    xmlSaveDoc(save, doc);
    // Closing flushes the output into the buffer, so it must come before the content is read.
    xmlSaveClose(save);
    QByteArray out(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                   xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return out;
}

bool DeclaresUtf8(const QString& xml) {
    // The search covers the first 50 characters, ignoring case. The declaration in
    // kUtf8Declaration takes 38, so it fits; "utf-8" counts only after "encoding".
    const QString head = xml.left(50).toLower();
    const int encodingAt = head.indexOf(QLatin1String("encoding"));
    return encodingAt >= 0 && head.indexOf(QLatin1String("utf-8"), encodingAt) > encodingAt;
}

QString WithoutDeclaration(const QString& xml) {
    const int start = xml.indexOf(QLatin1String("<?xml"));
    if (start < 0)
        return xml;
    const int end = xml.indexOf(QLatin1String("?>"), start);
    if (end < 0)
        return xml;
    QString result = xml;
    // The 2 takes in the closing "?>". For kUtf8Declaration the start is 0 and the end 36, so 38
    // characters go.
    result.remove(start, end + 2 - start);
    return result;
}

// A line break in a canonical text: literal in text, a character reference
// in attributes (and for a carriage return anywhere).
bool HasLineBreak(const QByteArray& canonical) {
    return canonical.contains('\n') || canonical.contains('\r') || canonical.contains("&#xA;") ||
           canonical.contains("&#xD;");
}

QByteArray Hash(TDFeSSL& ssl, const QByteArray& data, TSSLDgst digest, bool sign) {
    // QBuffer needs a modifiable array, hence the copy of the const input.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    return ssl.CalculateHash(&buffer, digest, 1, sign);
}

bool Verify(TDFeSSL& ssl, const QByteArray& data, TSSLDgst digest, const QByteArray& expected,
            bool isSignature) {
    QByteArray copy = data;
    QBuffer buffer(&copy);
    return ssl.VerifyHash(&buffer, digest, expected, isSignature);
}

// Parsed schemas by file, parsed once per process and kept; validation
// runs under the same lock, one document at a time.
struct SchemaCache {
    std::mutex mutex;
    std::map<QString, xmlSchema*> schemas;
};

SchemaCache& Schemas() {
    // Allocated once and never destroyed, so the schemas stay usable by threads still validating
    // while the process exits.
    static SchemaCache* cache = new SchemaCache;
    return *cache;
}

QString LastErrorText() {
    const xmlError* error = xmlGetLastError();
    if (!error || error->code == 0)
        return QString();
    // Gives "code - message"; trimming removes the line break that libxml2 puts at the end of its
    // messages.
    return QString::number(error->code) + QStringLiteral(" - ") +
           QString::fromUtf8(error->message).trimmed();
}

} // namespace

TDFeSSLXmlSignLibXml2::TDFeSSLXmlSignLibXml2(TDFeSSL& owner) : TDFeSSLXmlSignClass(owner) {}

void TDFeSSLXmlSignLibXml2::SignatureNodeDefaults(QString& nodeName, QString& nameSpace) {
    nodeName = QStringLiteral("Signature");
    nameSpace = SignatureAlgorithms::kXmlDsigNamespace;
}

QString TDFeSSLXmlSignLibXml2::Assinar(const QString& xml, const QString& docElement,
                                       const QString& infElement, const QString&, const QString&,
                                       const QString& idSignature, const QString& idAttributeName) {
    SetUpLibrary();
    // Parse always hands over UTF-8 bytes, so a missing or different declaration is replaced by
    // the UTF-8 one. The flag is kept to decide at the end whether the result carries a
    // declaration.
    const bool utf8Declared = DeclaresUtf8(xml);
    const QString text =
        utf8Declared ? xml : QString::fromLatin1(kUtf8Declaration) + WithoutDeclaration(xml);
    const QString id = ExtractSignatureUri(text, docElement, idAttributeName);

    DocPtr doc = Parse(text);
    if (!doc)
        throw EQvDFeException(QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\""));
    // Signing an already signed document replaces the signature. The old one must be gone before
    // the digest is taken, or it would be part of the content when the whole document is digested.
    if (xmlNode* existing = FindSignatureNode(doc.get(), infElement)) {
        xmlUnlinkNode(existing);
        xmlFreeNode(existing);
    }
    // Taken before the template goes in: the signature never enters its own
    // digest.
    const QByteArray digestInput = id.isEmpty() ? CanonicalizeElementByName(doc.get(), QString())
                                                : CanonicalizeElementByName(doc.get(), infElement);
    // The signed text goes out without line breaks; one inside the signed
    // part would leave a digest that no verifier can match.
    if (HasLineBreak(digestInput))
        throw EQvDFeException(
            QStringLiteral("Erro: o conteúdo de \"%1\" tem quebra de linha, que a assinatura não "
                           "admite; retire-a do documento antes de assinar")
                .arg(id.isEmpty() ? QString::fromUtf8(reinterpret_cast<const char*>(
                                        xmlDocGetRootElement(doc.get())->name))
                                  : StripPrefix(infElement)));
    // Read once, so that the algorithm named in the template, the digest and the signature agree.
    const TSSLDgst digest = owner_.SSLDgst;
    xmlNode* signature = InsertSignatureNode(
        doc.get(), SignatureTemplate(id, true, idSignature, digest), docElement);

    xmlNode* digestValue = FindNode(signature, QStringLiteral("DigestValue"));
    if (!digestValue)
        throw EQvDFeException(QStringLiteral("Node DigestValue não encontrado"));
    // DigestValue has to be filled before SignedInfo is canonicalised, because it lies inside
    // SignedInfo and is covered by the signature.
    SetContent(digestValue, Hash(owner_, digestInput, digest, false));

    xmlNode* signedInfo = FindNode(signature, QStringLiteral("SignedInfo"));
    if (!signedInfo)
        throw EQvDFeException(QStringLiteral("Node SignedInfo não encontrado"));
    // Canonicalised in its final place in the document, so that namespaces declared around it are
    // included just as a verifier will see them.
    const QByteArray canonicalSignedInfo = CanonicalizeNode(doc.get(), signedInfo);
    xmlNode* signatureValue = FindNode(signature, QStringLiteral("SignatureValue"));
    if (!signatureValue)
        throw EQvDFeException(QStringLiteral("Node SignatureValue não encontrado"));
    SetContent(signatureValue, Hash(owner_, canonicalSignedInfo, digest, true));

    xmlNode* certificate = FindNode(signature, QStringLiteral("X509Certificate"));
    if (!certificate)
        throw EQvDFeException(QStringLiteral("Node X509Certificate não encontrado"));
    // In XML-DSig the certificate sits in KeyInfo, outside SignedInfo, so writing it after signing
    // does not disturb the signature.
    SetContent(certificate, owner_.CertificateData().CertificateBase64.toLatin1());

    QString result = QString::fromUtf8(Serialise(doc.get()));
    if (!utf8Declared)
        result = WithoutDeclaration(result);
    // Serialising puts a line break after the declaration, among others. Removing them is harmless
    // to the digest because content holding line breaks was refused above.
    result.remove(QLatin1Char('\r'));
    result.remove(QLatin1Char('\n'));
    return result;
}

bool TDFeSSLXmlSignLibXml2::Validar(const QString& xml, const QString& schemaPath,
                                    QString& message) {
    SetUpLibrary();
    message.clear();
    DocPtr doc = Parse(xml);
    if (!doc || !xmlDocGetRootElement(doc.get())) {
        message = QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\"");
        return false;
    }

    SchemaCache& cache = Schemas();
    // Held until the method returns, so it covers the lookup, the schema parsing and the
    // validation itself.
    std::lock_guard<std::mutex> guard(cache.mutex);
    // The absolute path makes relative and absolute spellings of one file share an entry. A schema
    // file changed on disk is not read again while the process runs.
    const QString key = QFileInfo(schemaPath).absoluteFilePath();
    xmlSchema* schema = nullptr;
    if (auto found = cache.schemas.find(key); found != cache.schemas.end()) {
        schema = found->second;
    } else {
        xmlSchemaParserCtxt* parser = xmlSchemaNewParserCtxt(key.toUtf8().constData());
        if (!parser) {
            message = QStringLiteral(
                "Error: não foi possivel criar um contexto de validação para o Schema");
            return false;
        }
        schema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
        // A schema that fails to parse is not stored, so the next call tries the file again.
        if (!schema) {
            message = QStringLiteral("Erro: Schema inválido");
            return false;
        }
        cache.schemas.emplace(key, schema);
    }
    xmlSchemaValidCtxt* context = xmlSchemaNewValidCtxt(schema);
    if (!context) {
        message = QStringLiteral("Erro: Não foi possivel criar um contexto para o Schema");
        return false;
    }
    // Clears errors left by earlier parsing, so that the message below can only come from this
    // validation.
    xmlResetLastError();
    const int outcome = xmlSchemaValidateDoc(context, doc.get());
    xmlSchemaFreeValidCtxt(context);
    // Zero means valid, a positive value is a validation error and a negative one an internal
    // failure; the last two are reported the same way. With several errors, the message is that of
    // the last one raised.
    if (outcome == 0)
        return true;
    message = LastErrorText();
    if (message.isEmpty())
        message = QStringLiteral("Erro indefinido, ao validar o Documento com o Schema");
    return false;
}

bool TDFeSSLXmlSignLibXml2::ValidarAssinatura(const QString& xml, QString& message,
                                              const QString& infElement, const QString&,
                                              const QString&, const QString&, const QString&) {
    SetUpLibrary();
    message.clear();
    DocPtr doc = Parse(xml);
    if (!doc) {
        message = QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\"");
        return false;
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root) {
        message = QStringLiteral("Erro: Falha ao localizar o nó Raiz");
        return false;
    }
    xmlNode* signature = FindSignatureNode(doc.get(), infElement);
    if (!signature) {
        message = QStringLiteral("Erro: Falha ao localizar o nó de Assinatura");
        return false;
    }

    // From here on the certificate is unloaded on every way out, exceptions included, so the one
    // taken from the document does not remain in the owner. The returns above come before anything
    // is loaded.
    struct UnloadAtEnd {
        TDFeSSL& ssl;
        ~UnloadAtEnd() { ssl.UnloadCertificate(); }
    } unloadAtEnd{owner_};

    xmlBuffer* buffer = xmlBufferCreate();
    // Level and format are both 0, so the signature's text is dumped without added indentation.
    // The text is needed for the searches below and, with an empty URI, to rebuild the node.
    xmlNodeDump(buffer, doc.get(), signature, 0, 0);
    const QString signatureText = QString::fromUtf8(
        reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);

    QString uri;
    const QString uriStart = QStringLiteral("<Reference URI=\"");
    if (const int at = signatureText.indexOf(uriStart); at >= 0) {
        const int from = at + int(uriStart.size());
        const int end = signatureText.indexOf(QLatin1String("\">"), from);
        if (end >= 0)
            uri = signatureText.mid(from, end - from);
    }
    QByteArray digestValue;
    {
        const int open =
            signatureText.indexOf(QLatin1String("<DigestValue>"), 0, Qt::CaseInsensitive);
        const int close =
            signatureText.indexOf(QLatin1String("</DigestValue>"), 0, Qt::CaseInsensitive);
        // The 13 is the length of "<DigestValue>": with the tag at 100 and the closing tag at 141,
        // the 28 characters from 113 are decoded. A missing or reversed pair leaves the value
        // empty, which fails the comparison below.
        if (open >= 0 && close > open)
            digestValue = QByteArray::fromBase64(
                signatureText.mid(open + 13, close - open - 13).trimmed().toLatin1());
    }
    // Raises for a missing or unknown algorithm, so callers must expect an exception as well as
    // false.
    const TSSLDgst digest = DigestFromSignatureMethod(signatureText);

    QByteArray digestInput;
    if (!uri.isEmpty()) {
        digestInput = CanonicalizeElementByName(doc.get(), infElement);
    } else {
        // With an empty URI the digest covers the whole document except the signature, which
        // therefore leaves the tree first. It is then rebuilt from its saved text under the root,
        // because SignedInfo must be canonicalised inside the document; the old pointer is dead
        // and has to be replaced.
        xmlUnlinkNode(signature);
        xmlFreeNode(signature);
        digestInput = CanonicalizeElementByName(
            doc.get(), QString::fromUtf8(reinterpret_cast<const char*>(root->name)));
        signature = InsertSignatureNode(doc.get(), signatureText, QString());
    }
    if (digestValue.isEmpty() || !Verify(owner_, digestInput, digest, digestValue, false)) {
        message = QStringLiteral("DigestValue não confere. Conteúdo de \"%1\" foi alterado")
                      .arg(infElement);
        return false;
    }

    xmlNode* certificate = FindNode(signature, QStringLiteral("X509Certificate"));
    xmlNode* signatureValue = FindNode(signature, QStringLiteral("SignatureValue"));
    xmlNode* signedInfo = FindNode(signature, QStringLiteral("SignedInfo"));
    // The certificate must be loaded before the final Verify, which checks the signature value
    // with its public key.
    if (!certificate || !signatureValue || !signedInfo ||
        !owner_.LoadPublicCertificate(NodeText(certificate).trimmed())) {
        message = QStringLiteral("Erro ao ler o certificado da Assinatura");
        return false;
    }
    const QByteArray value = QByteArray::fromBase64(NodeText(signatureValue).trimmed().toLatin1());
    if (value.isEmpty())
        return false;
    // The same canonical form that Assinar signed: SignedInfo with the namespaces in scope around
    // it.
    return Verify(owner_, CanonicalizeNode(doc.get(), signedInfo), digest, value, true);
}

} // namespace qv::nfe
