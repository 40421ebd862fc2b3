#pragma once
#include <QString>
#include <QStringList>

namespace qv {

// The move of the files an older version kept in another folder into the
// data folder.
struct DataFilesMove {
    QStringList moved;  // paths, from the folders' tops, now in the new folder
    QStringList kept;   // left in the old folder: the new one has a file of that name
    QStringList failed; // left in the old folder: could not be moved ("path: reason")

    // What the operator is told, in Portuguese; empty when nothing was there.
    QString message(const QString& from, const QString& to) const;
};

// Moves the entries `names` of the folder `from` into the folder `to`, a
// folder entry by entry. A file already in `to` is never replaced: the older
// one stays where it is and is listed as kept. Each file reaches its new
// place whole before it leaves the old one (a link, or a copy under a
// temporary name renamed into place), so a move cut short loses nothing and
// the next one finishes it. Settings files (".ini") that named a place in
// `from` name it in `to` afterwards, but for the entries that stay there.
DataFilesMove MoveDataFiles(const QString& from, const QString& to, const QStringList& names);

} // namespace qv
