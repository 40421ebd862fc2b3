#pragma once
#include <QDateTime>
#include <QString>

namespace qv {

class Connection;

// The numbers documents get from the moment they are made
// (GeneratedDocumentNumber: a sale's return, a document of the stock
// window, a grouped bank slip's title, a cash-book entry), each given once:
// the one writer of `documento_gerado`, which holds every number given.
// Two counters making a document in the same second get two numbers, the
// second the next free second, so the rows read by the number alone (a
// return's list, its note, "Excluir") are never another counter's.
class GeneratedNumbers {
public:
    // Gives the number of `from`, or when it is taken the number of the
    // first second after it that is free, and holds it in the caller's
    // transaction (called outside one, it is its own). A number is taken
    // when another document was given it, or when rows an earlier version
    // wrote carry it (a stock document, a return, a receivable's or a
    // cash-book entry's document). A counter drawing the number another one
    // holds uncommitted waits for that transaction, and takes the next
    // second once it commits (the same number when it rolls back).
    static QString draw(Connection& connection, const QDateTime& from);

    // The same from a number of that form proposed to the clerk before the
    // save: it, when still free. AppError for a text of another form.
    static QString draw(Connection& connection, const QString& proposed);
};

} // namespace qv
