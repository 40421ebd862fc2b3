#pragma once
#include "routines/AmountBounds.h"
#include "stock/NoteItems.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

class Query;
class Tdm;

// An instalment of an entry note as typed: the kind as "CODE - DESCRIPTION",
// dates as "dd/mm/yyyy" or the blank mask, the plan account as its key.
struct InstalmentTexts {
    QString tipo;
    QString doc;
    QString emissao;
    QString vencto;
    QString localcob;
    QString plconta;
    QString valor;
};

// A payable of the note's list as its fields show it.
struct LoadedNotePayable {
    int cod = 0;
    QString tipo; // "CODE - DESCRIPTION", empty for none
    QString doc;
    QString emissao;
    QString vencto;
    QString valor;
};

// The payables of an entry note: its list, its instalments entered one by
// one and the deletion of one of them, each with its audit row.
class NotePayables {
public:
    explicit NotePayables(Tdm& dm) : dm_(dm) {}

    // The note's payables (see FiscalNoteCascade::payablesOf), by due date.
    static void list(Query& payables, const FiscalNoteKey& note);

    // The kinds as "CODE - DESCRIPTION", sorted; the plan accounts' keys.
    QStringList kindTexts();
    QStringList planKeys();

    // The refusal of a filled "Tipo" that is none of the kinds, as the
    // payables window refuses its own ("Tipo: Forma Pagamento Inválida");
    // empty when it is one, or blank.
    FieldRefusal kindRefusal(const QString& kindText);

    // The document proposed for the note's next instalment: the note's
    // number, "-" and the instalment's, of three digits at least, one past
    // the highest of its payables so numbered ("810-001", then "810-002"),
    // as a supplier's invoice file numbers them. Empty for a note whose
    // number no title can name (FiscalNotes::numberRefusal).
    QString nextDocument(const FiscalNoteKey& note);
    // The instalments' numbers after `number` + "-" in `docs`, the highest
    // one raised by one ("001" when there is none).
    static QString nextDocument(const QString& number, const QStringList& docs);

    // Writes one instalment with its audit row, or gives the refusal (kind,
    // document, due date and value must be filled: "Campos não
    // preenchidos"; a kind that is none (kindRefusal); a document that does
    // not name the note's number (PayableTitles::noteTitles), which the
    // note's list and its deletion would never find, refused starting with
    // "Documento"; a date that is none: "Data Inválida!"; a plan account
    // that takes no posting). A text that is no value throws.
    QString add(const LoadedNoteRef& note, const InstalmentTexts& typed);

    std::optional<LoadedNotePayable> load(int cod);

    // Deletes the payable `cod` (settled or not) with its audit row.
    void remove(const LoadedNoteRef& note, int cod, const QString& doc, const QString& valor);

private:
    Tdm& dm_;
};

} // namespace qv
