#pragma once
#include "books/FiscalNotes.h"

#include <QDate>
#include <QString>
#include <optional>

namespace qv {

class Query;
class Tdm;

// The header of a note as the register window shows it: the type as its
// list text ("ENTRADA", "SAÍDA"), dates as "dd/mm/yyyy" or the blank mask,
// amounts as typed or "#,##0.00" (the ICMS rate "0.00").
struct NoteHeaderTexts {
    QString tipo;
    QString favorecido;
    QString documento;
    QString emissao;
    QString recepcao;
    QString serie;
    QString cfop;
    QString vlrcontabil;
    QString basecalculo;
    QString vlrfrete;
    QString icms; // the rate
    QString vlricms;
    QString vlripi;
    QString vlrisentas;
    QString vlroutras;
    QString basesubst;
    QString icmssubst;
};

// A note as loaded into the register window.
struct LoadedNote {
    FiscalNoteKey key;
    NoteHeaderTexts header;
    QString partyName;
    QDate recepcao;
    bool cancelled = false;
    QString chaveNfe;
};

// The fiscal-note register: the listing by period or number, loading a
// note, its insertion and change, and its deletion, cancellation and
// reactivation, each with its audit row in one transaction.
class FiscalNoteRegister {
public:
    explicit FiscalNoteRegister(Tdm& dm) : dm_(dm) {}

    // The letter of a type text: 'E' for "ENTRADA", 'S' for "SAÍDA".
    static QString typeLetter(const QString& typeText) { return typeText.left(1); }
    static QString typeText(const QString& letter);

    // The listing: entry notes by their receipt date, exit notes by their
    // emission date; by number; the notes of one day (after a save). Whether
    // it holds a row.
    static bool filter(Query& listing, bool entries, const QDate& from, const QDate& to);
    static bool search(Query& listing, bool entries, const QString& number);
    static bool listDay(Query& listing, bool entries, const QDate& day);
    // The key of the listing's current row.
    static std::optional<FiscalNoteKey> keyOf(Query& listing);

    // The party's name: a supplier for an entry, a client for an exit;
    // nothing when the code is no whole number or names nobody.
    std::optional<QString> partyName(const QString& typeLetter, const QString& code);

    std::optional<LoadedNote> load(const FiscalNoteKey& key);

    // The ICMS amount of a rate on a base, "0.00" (no thousands separator).
    static QString icmsAmount(const QString& rateText, const QString& baseText);

    // The longest note number the register takes.
    static constexpr int DocumentWidth = 10;

    // Inserts the note with its audit row and returns its key, or gives
    // the refusal, which names the field, and writes nothing: a type other
    // than entry or exit, a party that is not registered for it, an empty
    // or too long number, a number of other characters than letters and
    // digits (FiscalNotes::numberRefusal), a number the party already holds
    // a note of in that kind and series (the register tells "810a" from
    // "810A" no more than the table does), a blank or wrong date ("Data
    // Inválida!"), an amount below zero or above the largest. A text that
    // is no value throws.
    struct Saved {
        QString refusal;
        FiscalNoteKey key;
    };
    Saved insert(const NoteHeaderTexts& typed);
    // Writes the header over the note loaded as `loaded` (its party may
    // change), its audit row first; refused as the insertion is, and when
    // the register has a note of the same number, type, party and series
    // ("Nota Fiscal já Cadastrada"). A note moved onto another party or
    // series takes its items and payables with it. A note the shop issued
    // (its access key recorded) keeps all it declared to the authority
    // (party, number, dates, série, CFOP, values): a change of any of them
    // is refused naming them, and says that the note is corrected by a
    // correction letter or cancelled by its event; the books' own
    // "Isentas" and "Outras" change.
    Saved change(const FiscalNoteKey& loaded, const NoteHeaderTexts& typed,
                 const QString& partyName);

    // What the register does to a note by hand.
    enum class Action { Remove, Cancel, Reactivate };
    // A note the shop issued electronically (it has its access key) is the
    // authority's: it is cancelled there, by the cancellation event of the
    // NF-e window, which flags it here; the register neither deletes,
    // cancels nor reactivates it. The refusal of `action` on the note of
    // `key`, naming it and where it is cancelled; empty for any other note.
    QString issuedRefusal(const FiscalNoteKey& key, Action action);

    // Deletion and cancellation undo the note's items and titles; a note
    // with a settled title is refused, and so is a note the shop issued
    // (issuedRefusal): the message is returned, nothing changes.
    QString remove(const FiscalNoteKey& key, const QString& partyName);
    QString cancel(const FiscalNoteKey& key, const QString& motivo, const QString& obs,
                   const QString& vlrcontabil);
    // A cancelled note flagged active again; its items and titles stay gone.
    // Refused (the message returned) for a note the shop issued.
    QString reactivate(const FiscalNoteKey& key);

private:
    Tdm& dm_;
};

} // namespace qv
