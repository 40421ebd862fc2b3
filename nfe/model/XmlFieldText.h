#pragma once

#include <QString>

namespace qv::nfe {

// True when the text begins with one of the non-empty entries of a list
// written as "|entry1|entry2|".
bool TagInList(const QString& text, const QString& list);

// Preparation of field content: accents removed, XML special characters
// escaped, blanks collapsed, line breaks replaced by `lineBreak` (an empty
// one removes them), trimmed.
QString PrepareFieldText(bool collapseBlanks, const QString& text, bool removeAccents,
                         bool replaceLineBreaks, const QString& lineBreak);

// Content of an XML element as plain text: the first CDATA markers removed
// when there is a CDATA section, otherwise the entities and character
// references decoded (each in one pass, so "&amp;lt;" stays "&lt;"); trimmed.
QString XmlUnescape(const QString& text);

} // namespace qv::nfe
