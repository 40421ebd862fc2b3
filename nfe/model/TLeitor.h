#pragma once

#include "nfe/model/TFieldKind.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv::nfe {

// Reads values out of an XML text by plain text search, without a document
// tree: a group is cut out by its start and end tags and kept per nesting
// level, and fields are read from the group cut last. The first matching
// element anywhere in the group wins; field tags compare without regard to
// letter case, group tags exactly.
class TLeitor {
public:
    TLeitor();

    QString Arquivo; // the whole XML being read
    QString Grupo;   // the group cut out last; field and attribute reads search it

    // Arquivo becomes the file's text; false when the file cannot be read.
    bool LoadFromFile(const QString& fileName);

    // The item-th group (from 1) inside the text of level - 1 (level 0 is
    // Arquivo); it becomes Grupo and the text of `level` (1 to 10). An empty
    // end tag means the start tag's name. Empty when absent.
    QString ExtractGroup(int level, const QString& startTag, const QString& endTag = QString(),
                         int item = 1);

    // Walks the groups of a list: the first group at or after `cursor`
    // (a position in the text of level - 1, 0 for its start), extracted as
    // ExtractGroup does; `cursor` then stands past the group, or at -1 when
    // no further one can follow. Successive calls from 0 give the groups
    // ExtractGroup gives for items 1, 2, 3..., each search starting where
    // the last one ended.
    QString ExtractNextGroup(int level, const QString& startTag, qsizetype& cursor,
                             const QString& endTag = QString());

    // The content of the tag inside Grupo converted by kind: QString for
    // text and digits, qlonglong for integers, double for decimals, QDate,
    // QDateTime or QTime for dates and times (null when absent). With a stop
    // tag, a tag found after the stop tag reads as empty. Kinds 16 to 18
    // throw qv::AppError; malformed dates throw qv::ConversionError.
    QVariant ReadField(TFieldKind kind, const QString& tag, const QString& stopTag = QString());

    // The text of CNPJ, or of CPF when the first is blank.
    QString ReadCnpjCpf(const QString& stopTag = QString());

    // The value of the attribute (name with or without "="), at or after
    // `tag` when it occurs; empty when absent.
    QString ReadAttribute(const QString& name, const QString& tag = QString());

    // Position (from 1) of the last occurrence of text in `in`; 0 when none.
    static int LastPos(const QString& text, const QString& in);

    // Text of a level (0 to 10).
    QString Level(int level) const;

private:
    // The group whose search starts at `from` in the text of level - 1;
    // `next` is where the search for the following one starts (-1: none).
    QString GroupAt(int level, const QString& startTag, const QString& end, qsizetype from,
                    qsizetype& next);

    QStringList m_levels;
};

} // namespace qv::nfe
