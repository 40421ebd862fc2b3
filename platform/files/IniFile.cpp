/*
 * Keeps an INI file in memory as ordered sections of ordered entries, each level with an index
 * from folded name to position. Loading parses the text into these lists, lookups go through the
 * indexes, and writes change memory only until UpdateFile() puts the whole content on disk.
 * Comments, blank lines and lines that do not parse are not kept, so they are absent from what is
 * written. Whatever removes an element must rebuild the index beside it.
 */
#include "platform/files/IniFile.h"

#include "platform/core/AppError.h"
#include "platform/files/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace qv {

namespace {

// The one form used for lookups: " Banco " and "banco" name the same section or key.
QString Folded(const QString& name) {
    return name.trimmed().toLower();
}

} // namespace

IniFile::IniFile(const QString& fileName) : fileName_(fileName) {
    Load();
}

void IniFile::Rename(const QString& fileName, bool reload) {
    fileName_ = fileName;
    // Without a reload the content in memory stays, and the next UpdateFile() writes it under the
    // new name.
    if (reload)
        Load();
}

QString IniFile::ReadTextFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    // Left in place, the byte order mark would reach the Latin-1 fallback as three characters
    // ahead of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call. Latin-1 then takes over, where every byte is a character: a lone E7 is invalid
    // UTF-8 but reads as "ç".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

void IniFile::Load() {
    Clear();
    // A missing file is no error: the object just stays empty.
    if (!fileName_.isEmpty() && QFileInfo::exists(fileName_))
        SetText(ReadTextFile(fileName_));
}

void IniFile::Clear() {
    sections_.clear();
    index_.clear();
}

void IniFile::SetText(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    SetStrings(lines);
}

void IniFile::SetStrings(const QStringList& lines) {
    Clear();
    Section* current = nullptr;
    for (QString line : lines) {
        // Values are kept untrimmed, so the "\r" of a Windows line end would otherwise become part
        // of them.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // A header that appears again, in whatever case, continues the first section of that
            // name. The pointer is replaced at each header, so it never outlives a later insertion
            // into the list.
            current = &Ensure(trimmed.mid(1, trimmed.size() - 2).trimmed());
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Entries ahead of the first header belong to no section and are dropped.
        if (!current || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // The first of several equal keys wins here, whereas WriteString() replaces the value.
        if (key.isEmpty() || current->index.contains(key.toLower()))
            continue;
        current->index.insert(key.toLower(), int(current->entries.size()));
        // Only the first "=" separates, and spaces after it stay: "a = b=c" gives the key "a" and
        // the value " b=c".
        current->entries.push_back({key, line.mid(equals + 1)});
    }
}

QStringList IniFile::GetStrings() const {
    QStringList lines;
    for (const Section& section : sections_) {
        if (!lines.isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section.name + QLatin1Char(']');
        for (const Entry& entry : section.entries)
            lines << entry.key + QLatin1Char('=') + entry.value;
    }
    return lines;
}

const IniFile::Section* IniFile::Find(const QString& section) const {
    const auto found = index_.constFind(Folded(section));
    return found == index_.constEnd() ? nullptr : &sections_[size_t(*found)];
}

IniFile::Section& IniFile::Ensure(const QString& section) {
    const QString folded = Folded(section);
    if (const auto found = index_.constFind(folded); found != index_.constEnd())
        return sections_[size_t(*found)];
    // The position is taken before the push, when the size is still the index the new section will
    // get.
    index_.insert(folded, int(sections_.size()));
    sections_.push_back(Section{section.trimmed(), {}, {}});
    return sections_.back();
}

bool IniFile::SectionExists(const QString& section) const {
    return Find(section) != nullptr;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const {
    const Section* s = Find(section);
    return s && s->index.contains(Folded(key));
}

QString IniFile::ReadString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const Section* s = Find(section);
    if (!s)
        return defaultValue;
    const auto found = s->index.constFind(Folded(key));
    return found == s->index.constEnd() ? defaultValue : s->entries[size_t(*found)].value;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    Section& s = Ensure(section);
    const QString folded = Folded(key);
    if (const auto found = s.index.constFind(folded); found != s.index.constEnd()) {
        // Only the value changes; the key keeps its place and its original spelling.
        s.entries[size_t(*found)].value = value;
        return;
    }
    s.index.insert(folded, int(s.entries.size()));
    s.entries.push_back({key.trimmed(), value});
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    bool ok = false;
    const int value = ReadString(section, key).trimmed().toInt(&ok);
    // Text that is not wholly a number, such as "12x", or that overflows an int gives the default.
    return ok ? value : defaultValue;
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    // Any number but 0 is true, so "2" reads as true; a word such as "true" is not a number and
    // gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::ReadSections() const {
    QStringList names;
    for (const Section& section : sections_)
        names << section.name;
    return names;
}

QStringList IniFile::ReadSection(const QString& section) const {
    QStringList keys;
    if (const Section* s = Find(section))
        for (const Entry& entry : s->entries)
            keys << entry.key;
    return keys;
}

QStringList IniFile::ReadSectionValues(const QString& section) const {
    QStringList lines;
    if (const Section* s = Find(section))
        for (const Entry& entry : s->entries)
            lines << entry.key + QLatin1Char('=') + entry.value;
    return lines;
}

void IniFile::EraseSection(const QString& section) {
    const auto found = index_.constFind(Folded(section));
    if (found == index_.constEnd())
        return;
    sections_.erase(sections_.begin() + *found);
    // Sections behind the erased one move down a place: with three, erasing position 1 brings the
    // last from 2 to 1. Their stored positions would be wrong, so the index is built again.
    index_.clear();
    for (size_t i = 0; i < sections_.size(); ++i)
        index_.insert(Folded(sections_[i].name), int(i));
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
    const auto found = index_.constFind(Folded(section));
    if (found == index_.constEnd())
        return;
    Section& s = sections_[size_t(*found)];
    const auto entry = s.index.constFind(Folded(key));
    if (entry == s.index.constEnd())
        return;
    // The erase uses the position found in the index, so it must come before the index is cleared;
    // later entries shift and are numbered anew.
    s.entries.erase(s.entries.begin() + *entry);
    s.index.clear();
    for (size_t i = 0; i < s.entries.size(); ++i)
        s.index.insert(Folded(s.entries[i].key), int(i));
}

void IniFile::UpdateFile() const {
    if (fileName_.isEmpty())
        throw AppError(QStringLiteral("Arquivo INI sem nome"));
    QByteArray bytes;
    // Output is UTF-8 with "\n" line ends, even when the text was read as Latin-1 or with "\r\n".
    for (const QString& line : GetStrings())
        bytes += line.toUtf8() + '\n';
    WriteWholeFile(fileName_, bytes, ownerOnly_);
}

} // namespace qv
