#pragma once

#include <QByteArray>
#include <QString>

namespace qv::nfe {

// XML texts at the file boundary. In memory every text is Unicode; it is
// encoded to UTF-8 once, when written, and decoded once, when read.

// The declaration every XML text of the stack carries.
inline const QString kUtf8Declaration =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// True when the text begins, at its first character, with an XML
// declaration naming UTF-8 (within its first 50 characters).
bool DeclaresUtf8(const QString& xml);

// The text behind exactly one UTF-8 declaration: a declaration of another
// encoding or version is replaced, never doubled; a text that already
// declares UTF-8 is returned unchanged.
QString WithUtf8Declaration(const QString& xml);

// The text without its leading XML declaration (and a byte-order mark or
// blanks before it).
QString WithoutDeclaration(const QString& xml);

// A note's XML as the note reader takes it: without its declaration and
// without the NF-e namespace declaration. The reader decodes the entities
// of each field itself; decoding the whole text first would decode them
// twice ("&amp;lt;" read as "<").
QString NoteReaderText(const QString& xml);

// The bytes of an XML file decoded by the encoding its declaration names:
// ISO-8859-1 (or Windows-1252), else UTF-8; a byte-order mark is dropped.
QString DecodeXmlBytes(const QByteArray& bytes);

// Line break of the stack's messages.
inline const QString kLineBreak = QStringLiteral("\r\n");

} // namespace qv::nfe
