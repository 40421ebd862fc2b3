#pragma once
#include "books/FiscalNotes.h"

#include <QString>
#include <QVariantList>

namespace qv {

class Tdm;

// A condition of a statement with its values, bound in its order.
struct BoundCondition {
    QString sql;
    QVariantList values;
};

// What a fiscal note brings with it, and undoing it: its items (the
// movements of its number and party) and its titles (the payables of an
// entry note, the receivables of an exit note).
class FiscalNoteCascade {
public:
    explicit FiscalNoteCascade(Tdm& dm) : dm_(dm) {}

    // The note's own titles: `column` (a payable's `doc`, a receivable's
    // `nf`) holds the note number alone or followed by a non-digit ("12",
    // "12-001", "12/2"), never another note's number that begins with it
    // ("123").
    static BoundCondition titlesOf(const QString& column, const QString& number);

    // Whether one of the note's titles is settled.
    bool hasSettledTitles(const FiscalNoteKey& note);

    // Gives each product back what the note's items moved (each row by its
    // own direction), deletes the items and the note's titles. Runs inside
    // the caller's transaction.
    void run(const FiscalNoteKey& note);

private:
    Tdm& dm_;
};

} // namespace qv
