#pragma once
#include "books/FiscalNotes.h"

#include <QString>
#include <QVariantList>

namespace qv {

class Query;
class Tdm;

// A condition of a statement with its values, bound in its order.
struct BoundCondition {
    QString sql;
    QVariantList values;

    // Adds " AND <sql>" to `query`'s text with a named parameter for each
    // mark (a dataset names its parameters: `stem`0, `stem`1, …) and binds
    // the values from parameter `first` on.
    void addTo(Query& query, const QString& stem, int first) const;
};

// What a fiscal note brings with it, and undoing it: its items (the
// movements tied to it) and its titles (the payables of an entry note, the
// receivables of an exit note). A row is the note's by the note's whole
// key: number, party, kind and series; a supplier's notes of one number in
// two series each have their own.
class FiscalNoteCascade {
public:
    explicit FiscalNoteCascade(Tdm& dm) : dm_(dm) {}

    // The series a row tied to the note holds: the note's, empty for a note
    // without one. A key without a series names every series.
    static QString seriesOf(const FiscalNoteKey& note);

    // The note's items: the movements of the items' kind ("EC") of its
    // number and party tied to its kind and series. `alias` prefixes the
    // columns ("E." or empty).
    static BoundCondition itemsOf(const FiscalNoteKey& note, const QString& alias = QString());
    // An entry note's payables: its supplier's titles tied to its series
    // whose `doc` names its number (PayableTitles::noteTitles).
    static BoundCondition payablesOf(const FiscalNoteKey& note, const QString& alias = QString());

    // An exit note's receivables: its client's titles tied to its series
    // whose `nf` names its number (ReceivableTitles::noteTitles): never a
    // sale's titles, which carry the sale's number.
    static BoundCondition receivablesOf(const FiscalNoteKey& note,
                                        const QString& alias = QString());

    // Whether one of the note's titles is settled.
    bool hasSettledTitles(const FiscalNoteKey& note);

    // Gives each product back what the note's items moved (each row by its
    // own direction), deletes the items and the note's titles. Runs inside
    // the caller's transaction.
    void run(const FiscalNoteKey& note);

    // Ties the items and titles of the note registered as `loaded` to the
    // note of the same number and kind now of party `favorecido` and series
    // `serie` (an exit note's receivables stay their client's: moved onto
    // another client, the note takes that client's untied titles of its
    // number instead). Moved onto another party, the note also takes that
    // party's rows typed with its number and tied to no note, as
    // FiscalNotes::insert does. Runs inside the caller's transaction.
    void move(const FiscalNoteKey& loaded, int favorecido, const QString& serie);

private:
    Tdm& dm_;
};

} // namespace qv
