/*
 * Finds municipalities by scanning a table held in memory, from code to name or from name and
 * state to code. SetCacheFile has to come first: it chooses the source and has Load fill the
 * table, and until then both lookups find nothing. Load drops each line it cannot split into code,
 * state and name. Names keep their spelling in the table and are folded only for the comparison.
 */
#include "nfe/model/MunicipalityLookup.h"

#include "nfe/model/TextRoutines.h"

#include <QFile>

namespace qv::nfe {

namespace {

const QString kCarried = QStringLiteral(":/ibge/municipios-ibge.csv");

QString Comparable(const QString& text) {
    return ReplaceAccentedLetters(text.trimmed()).toUpper();
}

} // namespace

void MunicipalityLookup::SetCacheFile(const QString& path) {
    // A cache that was missing or empty is tried again on the next use.
    if (path == m_path && !m_entries.isEmpty())
        return;
    m_path = path;
    Load();
}

void MunicipalityLookup::Load() {
    m_entries.clear();
    // No cache yet: it is written from the IBGE table carried in the
    // program, so a fresh installation finds every municipality.
    if (!m_path.isEmpty() && !QFile::exists(m_path)) {
        QFile::copy(kCarried, m_path);
        // A file copied out of the Qt resources is read-only like its source, so the owner is
        // given write access here.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                          QFile::ReadOther);
    }
    QFile file(m_path.isEmpty() ? kCarried : m_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || !line[0].isDigit())
            continue;
        const int first = line.indexOf(QLatin1Char(','));
        // The second comma ends the state and the rest is the name, which may hold commas itself.
        // For "3550308,SP,São Paulo" first is 7 and second 10, so the state is the 2 characters
        // from 8.
        const int second = first >= 0 ? line.indexOf(QLatin1Char(','), first + 1) : -1;
        if (second < 0)
            continue;
        bool ok = false;
        Entry entry;
        entry.code = line.left(first).trimmed().toInt(&ok);
        if (!ok)
            continue;
        entry.uf = line.mid(first + 1, second - first - 1).trimmed().toUpper();
        entry.name = line.mid(second + 1).trimmed();
        m_entries.append(entry);
    }
}

QString MunicipalityLookup::NameByCode(int code) const {
    for (const Entry& entry : m_entries) {
        if (entry.code == code)
            return entry.name;
    }
    return QString();
}

int MunicipalityLookup::CodeByName(const QString& name, const QString& uf) const {
    const QString wanted = Comparable(name);
    const QString state = uf.trimmed().toUpper();
    for (const Entry& entry : m_entries) {
        // The state is compared first, so the costlier folding of the name runs only for entries
        // of that state.
        if (entry.uf == state && Comparable(entry.name) == wanted)
            return entry.code;
    }
    return 0;
}

} // namespace qv::nfe
