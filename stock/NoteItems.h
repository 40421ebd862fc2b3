#pragma once
#include "books/FiscalNotes.h"

#include <QDate>
#include <QString>

namespace qv {

class Connection;
class Query;
class Tdm;

// The note the items and payables tabs act on: its key, receipt date and
// party name, as loaded into the register.
struct LoadedNoteRef {
    FiscalNoteKey key;
    QDate recepcao;
    QString partyName;
};

// An item of a note as typed: product code, quantity (a plain number),
// unit and unit price.
struct NoteItemTexts {
    QString produto;
    QString qtd;
    QString und;
    QString vlrunit;
};

// A note's stock items: purchase entries ('EC') tied to the note (its
// number, party, kind and series), whatever the note's type, with the
// product's stock.
class NoteItems {
public:
    explicit NoteItems(Tdm& dm) : dm_(dm) {}

    // The item list: every movement tied to the note; of an entry note the
    // shop issued, what it declares (the rows of value of the document it
    // was issued from), which the tab shows and does not change. totals()
    // sums the same rows.
    static void list(Query& items, const FiscalNoteKey& note);

    struct Totals {
        int count = 0;
        double total = 0.0;
    };
    Totals totals(const FiscalNoteKey& note);
    // "Itens:  n" and "Total Geral R$  t" (both 0 when the sum is none).
    static QString countText(const Totals& totals);
    static QString totalText(const Totals& totals);

    // The refusal of the quantity typed ("QTD": a number above zero and at
    // most 999.999); empty when it reads.
    static QString quantityRefusal(const QString& typedQtd);

    // The refusal of an item or a payable typed on a note the shop issued
    // (an entry note of its own, or any note registered by its access key):
    // such a note is made of the document it was issued from, as the
    // authority holds it.
    static QString issuedRefusal(const QString& documento);
    // Whether the shop issued the note.
    static bool issued(Connection& connection, const FiscalNoteKey& note);

    // Records the item (its movement in the product's internal unit, the
    // product's stock and the audit row), all or nothing. A product or
    // quantity left empty records nothing (false); a text that is no value,
    // a quantity quantityRefusal refuses, a product that does not exist or
    // a note the shop issued (issuedRefusal) throws.
    bool add(const LoadedNoteRef& note, const NoteItemTexts& typed);

    // Deletes the note's rows of the product, each giving back its own
    // quantity. A note the shop issued is refused (issuedRefusal).
    void remove(const FiscalNoteKey& note, int produto);

private:
    Tdm& dm_;
};

} // namespace qv
