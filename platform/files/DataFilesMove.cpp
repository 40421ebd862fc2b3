#include "platform/files/DataFilesMove.h"

#include "platform/core/AppError.h"
#include "platform/files/IniFile.h"
#include "platform/files/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace qv {
namespace {

class Mover {
public:
    Mover(const QString& from, const QString& to) : from_(from), to_(to) {}

    // Moves the entry `relative` (a file or a folder) of the old folder.
    void move(const QString& relative) {
        const QFileInfo source(QDir(from_).filePath(relative));
        if (source.isSymLink() || (!source.isFile() && !source.isDir()))
            return;
        if (source.isDir()) {
            moveFolder(relative);
            return;
        }
        const QString target = QDir(to_).filePath(relative);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            result.kept << relative;
            return;
        }
        const QString failure = moveFile(source.filePath(), target);
        if (failure.isEmpty())
            result.moved << relative;
        else
            result.failed << relative + QStringLiteral(": ") + failure;
    }

    DataFilesMove result;

private:
    void moveFolder(const QString& relative) {
        const QDir source(QDir(from_).filePath(relative));
        if (!QDir().mkpath(QDir(to_).filePath(relative))) {
            result.failed << relative + QStringLiteral(": a pasta não pôde ser criada");
            return;
        }
        const QStringList entries =
            source.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QString& entry : entries)
            move(relative + QLatin1Char('/') + entry);
        // Only an emptied folder goes; one that keeps a file stays.
        QDir(from_).rmdir(relative);
    }

    // The file at `target` whole, then gone from `source`; the reason
    // when it could not be moved, and then `target` is not there.
    static QString moveFile(const QString& source, const QString& target) {
        const QByteArray from = QFile::encodeName(source);
        const QByteArray to = QFile::encodeName(target);
        // A second name for the same file: it never replaces one that is
        // there, and it is whole at once.
        if (::link(from.constData(), to.constData()) != 0) {
            if (errno == EEXIST)
                return QStringLiteral("já existe na pasta nova");
            // Another file system, or one without links: a copy, complete
            // under a name of its own before it takes the file's name.
            const QString temporary = target + QStringLiteral(".movendo");
            QFile::remove(temporary);
            if (!QFile::copy(source, temporary)) {
                QFile::remove(temporary);
                return QStringLiteral("a cópia falhou");
            }
            QFile::setPermissions(temporary, QFile::permissions(source));
            const QByteArray copied = QFile::encodeName(temporary);
            const bool placed = ::link(copied.constData(), to.constData()) == 0;
            const int error = errno;
            QFile::remove(temporary);
            if (!placed)
                return QString::fromLocal8Bit(std::strerror(error));
        }
        if (!QFile::remove(source)) {
            // Both names stand for the file: nothing is lost, and the next
            // start finds the new one and keeps the old.
            return QStringLiteral("está na pasta nova, mas não pôde sair da antiga");
        }
        return QString();
    }

    QString from_;
    QString to_;
};

// In a settings file moved to `to`: a value that named a place in `from`
// names it in `to`, unless it names an entry that stays in `from` (what is
// not the shop's). A folder the older version named there but had not yet
// made (its logs, say) follows the settings too.
void PointAtNewPlace(const QString& iniPath, const QString& from, const QString& to,
                     const QStringList& names) {
    const QString text = IniFile::ReadTextFile(iniPath);
    static const QRegularExpression path(QStringLiteral("(=\\s*)(.*)$"),
                                         QRegularExpression::MultilineOption);
    const QString prefix = from + QLatin1Char('/');
    QString changed;
    qsizetype done = 0;
    for (auto it = path.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString value = m.captured(2);
        if (!value.startsWith(prefix))
            continue;
        const QString entry = value.mid(prefix.size()).section(QLatin1Char('/'), 0, 0);
        if (entry.isEmpty() ||
            (!names.contains(entry) && QFileInfo::exists(QDir(from).filePath(entry))))
            continue;
        changed += text.mid(done, m.capturedStart(2) - done) + to + QLatin1Char('/') +
                   value.mid(prefix.size());
        done = m.capturedEnd(2);
    }
    if (done == 0)
        return;
    changed += text.mid(done);
    WriteWholeFile(iniPath, changed.toUtf8(),
                   !(QFile::permissions(iniPath) & (QFile::ReadGroup | QFile::ReadOther)));
}

} // namespace

DataFilesMove MoveDataFiles(const QString& from, const QString& to, const QStringList& names) {
    const QString source = QDir::cleanPath(QDir(from).absolutePath());
    const QString target = QDir::cleanPath(QDir(to).absolutePath());
    Mover mover(source, target);
    if (source == target || names.isEmpty())
        return mover.result;
    if (!QDir().mkpath(target)) {
        for (const QString& name : names)
            mover.result.failed << name + QStringLiteral(": a pasta de dados não pôde ser criada");
        return mover.result;
    }
    for (const QString& name : names)
        mover.move(name);
    for (const QString& name : std::as_const(mover.result.moved)) {
        if (!name.contains(QLatin1Char('/')) && name.endsWith(QLatin1String(".ini"))) {
            try {
                PointAtNewPlace(QDir(target).filePath(name), source, target, names);
            } catch (const AppError& e) {
                mover.result.failed << name + QStringLiteral(": ") + e.message();
            }
        }
    }
    return mover.result;
}

QString DataFilesMove::message(const QString& from, const QString& to) const {
    QStringList paragraphs;
    if (!moved.isEmpty())
        paragraphs << QStringLiteral("Os arquivos da loja (configurações, chave, logotipo, XML e "
                                     "documentos) saíram da pasta do programa %1 para a pasta de "
                                     "dados %2, que nenhuma compilação apaga: %3 arquivo(s).")
                          .arg(from, to)
                          .arg(moved.size());
    if (!kept.isEmpty())
        paragraphs << QStringLiteral("Ficaram em %1, pois a pasta de dados %2 já tem um arquivo "
                                     "com o mesmo nome (compare-os e apague o que sobrar): %3")
                          .arg(from, to, kept.join(QStringLiteral(", ")));
    if (!failed.isEmpty())
        paragraphs << QStringLiteral("Não puderam ser movidos de %1 para %2 (nada se perdeu; o "
                                     "programa tenta de novo ao abrir): %3")
                          .arg(from, to, failed.join(QStringLiteral("; ")));
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace qv
