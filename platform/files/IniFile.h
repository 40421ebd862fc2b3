#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace qv {

// An INI file held in memory: sections of "key=value" lines, read from a
// file (or a text) once and written back only by UpdateFile. Section and key
// names compare without regard to letter case and keep the case they were
// first written with; values are kept exactly as written, with no quoting or
// escaping of any kind. Booleans are written "1" and "0"; on reading any
// integer other than 0 is true. Lines that begin with ";" are comments and
// are not kept.
//
// The file is UTF-8; a file that is not valid UTF-8 is read as Latin-1 (as
// older programs wrote it).
class IniFile {
public:
    // Reads the file when it exists; an empty name gives an empty INI bound
    // to no file.
    explicit IniFile(const QString& fileName = QString());

    QString FileName() const { return fileName_; }
    // Binds the INI to another file, reading it when `reload` is set (an
    // absent file gives an empty INI).
    void Rename(const QString& fileName, bool reload);

    // The whole content as lines, or replaced by lines of INI text.
    QStringList GetStrings() const;
    void SetStrings(const QStringList& lines);
    void SetText(const QString& text);
    void Clear();

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue = QString()) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    // A value that is not a decimal integer gives the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    void WriteInteger(const QString& section, const QString& key, int value);
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    void WriteBool(const QString& section, const QString& key, bool value);

    QStringList ReadSections() const;
    // The keys of a section, in file order.
    QStringList ReadSection(const QString& section) const;
    // The "key=value" lines of a section, in file order.
    QStringList ReadSectionValues(const QString& section) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Writes the file through a temporary file renamed into place, so a
    // failure leaves the old file whole. Throws qv::AppError on failure.
    void UpdateFile() const;
    // The file is written readable and writable by its owner alone (it
    // keeps secrets).
    void SetOwnerOnly(bool ownerOnly) { ownerOnly_ = ownerOnly; }

    // The text of a file read as this class reads its files: UTF-8, or
    // Latin-1 when the bytes are not valid UTF-8. Empty when unreadable.
    static QString ReadTextFile(const QString& fileName);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
        QHash<QString, int> index; // lower-cased key -> position in entries
    };

    const Section* Find(const QString& section) const;
    Section& Ensure(const QString& section);
    void Load();

    QString fileName_;
    bool ownerOnly_ = false;
    std::vector<Section> sections_;
    QHash<QString, int> index_; // lower-cased section -> position in sections_
};

} // namespace qv
