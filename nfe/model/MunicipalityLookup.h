#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace qv::nfe {

// IBGE municipality table read from a cache file. The file holds one
// municipality a line as "code,UF,name" (UTF-8; a first line that does not
// start with a digit is a header). A missing cache file is written from the
// IBGE table the program carries; an unreadable one leaves the table empty.
class MunicipalityLookup {
public:
    struct Entry {
        int code = 0;
        QString uf;
        QString name;
    };

    // File name of the cache inside its folder.
    QString CacheFileName() const { return QStringLiteral("QvIBGE.txt"); }

    // Selects the cache file; it is (re)read when the path changes. Without
    // a path the table the program carries is read as it is.
    void SetCacheFile(const QString& path);

    // Name of the first municipality with the code; empty when none.
    QString NameByCode(int code) const;
    // Code of the first municipality of the state with the name, compared
    // without regard to letter case and accents; 0 when none.
    int CodeByName(const QString& name, const QString& uf) const;

private:
    void Load();

    QString m_path;
    QList<Entry> m_entries;
};

} // namespace qv::nfe
