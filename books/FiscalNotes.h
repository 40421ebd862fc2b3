#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace qv {

class Connection;

// What names one note of the register: its number, its type ('E' entry, 'S'
// exit), its party (a supplier for entries, a client for exits), its
// series (empty for a note without one) and, for an entry note, whether the
// shop issued it (`propria`: an NF-e of the shop's own, registered by its
// access key). A key without a series names every series of that number,
// type, party and issuer. An entry note the shop issued and a supplier's
// note of the same number, series and party code are two notes.
struct FiscalNoteKey {
    QString documento;
    QString tipo;
    int favorecido = 0;
    std::optional<QString> serie = std::nullopt;
    bool propria = false;
};

// One row of `nf` by the columns its writers fill. On insertion a null
// value stores nothing (a null series stores the empty one).
struct FiscalNote {
    QVariant documento;
    QVariant favorecido;
    QVariant tipo;
    QVariant emissao;
    QVariant recepcao;
    QVariant serie;
    QVariant cfop;
    QVariant vlrcontabil;
    QVariant basecalculo;
    QVariant icmsp;
    QVariant vlricms;
    QVariant vlripi;
    QVariant vlrisentas;
    QVariant vlroutras;
    QVariant basesubst;
    QVariant icmssubst;
    QVariant vlrfrete;
    QVariant chaveNfe;
    QVariant reciboNfe;
    QVariant protocoloNfe;
    QVariant cancelada;
    QVariant motivo;
    // 1 for an entry note the shop issued (registerIssued), else 0.
    QVariant propria;
};

// The series a party holds notes of one number and kind in, in order, and
// those of them whose note is cancelled: a cancelled note takes no new row.
struct HeldSeries {
    QStringList series;
    QStringList cancelled;

    // As "Série" lists them (FiscalNotes::seriesText), a cancelled one
    // marked as such.
    QStringList texts() const;
};

// The one writer of the fiscal-note register `nf`: the register window, the
// import of a supplier's invoice file and the invoice issuing windows write
// its rows here, inside the caller's transaction.
class FiscalNotes {
public:
    // A note's titles name it by its number, and the rules that read it
    // off them (PayableTitles::noteTitles, ReceivableTitles::noteTitles)
    // take its letters and digits up to the first other character: a note
    // numbered "810-A" or "NF 810" would own none of its titles, and note
    // 810 would own them. So a note's number is letters and digits alone.
    // The refusal of a number that is not, naming the field "Nota Fiscal"
    // by its caption's start ("Número da Nota Fiscal"); empty when it is.
    static QString numberRefusal(const QString& documento);

    // Inserts the note; a key already registered is refused by the table
    // (DatabaseError), a number numberRefusal refuses is an AppError with
    // its refusal. A note typed from paper or a supplier's file takes what
    // was typed with its number before it was registered and tied to no
    // note yet: an entry note its supplier's purchases ("EC") and payables,
    // an exit note its client's receivables. An entry note the shop issued
    // owns the rows of the document it was issued from alone, and a
    // cancelled note takes nothing: neither takes a row by its number.
    static void insert(Connection& connection, const FiscalNote& note);
    // Whether the register holds a note of the key. A note is already
    // registered when one of its number, type, party and series is: the
    // party's note of the same number in another series is another note.
    static bool exists(Connection& connection, const FiscalNoteKey& key);
    // The condition (" WHERE …") that finds the rows of `key`, and the
    // values it binds, in order; the readers of the register use them too.
    static QString whereKey(const FiscalNoteKey& key);
    static QVariantList keyValues(const FiscalNoteKey& key);

    // Writes the header of the note registered under `loaded` (its key as
    // it was read, so that no other party's note of the same number is
    // touched): dates, series, CFOP, the amounts and the party, each as
    // given (a null value stores NULL).
    static void change(Connection& connection, const FiscalNoteKey& loaded,
                       const FiscalNote& values);

    // Flags the note cancelled with its motive and observation.
    static void cancel(Connection& connection, const FiscalNoteKey& key, const QString& motivo,
                       const QString& obs);
    // Clears the cancelled flag ('N'); nothing the cancellation undid comes
    // back.
    static void reactivate(Connection& connection, const FiscalNoteKey& key);
    static void remove(Connection& connection, const FiscalNoteKey& key);

    // An invoice of the shop the authority answered, named by its access
    // key: its note is registered once, as what it is (`tipo` 'E' for an
    // entry note, 'S' for an exit note, an exit when not given); an entry
    // note as the shop's own (`propria`): a supplier's note of the same
    // number, series and party code is another note, registered beside it. Whether it
    // was written: false when the register already holds that key. Another
    // note the shop issued of the same model, series and number, entry or
    // exit, or a row the register's own key refuses (a note of that number,
    // kind, series and issuer for the same party), is an AppError that names
    // the note; nothing is written then.
    static bool registerIssued(Connection& connection, const FiscalNote& note);
    // The authority holds the invoice of the access key cancelled by its
    // event: the register's note of it is flagged so, its motive saying the
    // authority cancelled it.
    static void cancelIssued(Connection& connection, const QString& chaveNfe);
    // The authority holds the invoice of the access key authorised: a note
    // of it the register holds cancelled (an earlier program cancelled it
    // here alone) stands again. Whether the register held it cancelled.
    static bool reinstateIssued(Connection& connection, const QString& chaveNfe);

    // The condition, with no value to bind, over a row of `nf` (its columns
    // prefixed by `alias`, "N.": never empty, the condition reads other
    // tables) that it is the shop's own entry
    // note of a client's return (the note of an "ED" document tied to its
    // sale): its party is the client who brought the goods back, not a
    // supplier.
    static QString clientsReturn(const QString& alias);

    // The series party `favorecido` holds notes of number `documento` and
    // kind `tipo` in, in order, with the cancelled ones; none for no number.
    // An entry note the shop issued is left out: it takes no row by its
    // number.
    static HeldSeries seriesHeld(Connection& connection, const QString& documento,
                                 const QVariant& favorecido, const QString& tipo);
    // How "Série" shows a note's series: a note without one as kNoSeries;
    // in a list, a cancelled note's followed by kCancelledMark.
    static const QString kNoSeries;
    static const QString kCancelledMark;
    static QString seriesText(const QString& serie);
    // The series a row typed with the number `documento` goes to, of the
    // series `held` its party holds that note in: none when it holds none,
    // the one when it holds one, else the one "Série" shows (`shown`, as
    // seriesText or HeldSeries::texts give it). Throws AppError, naming the
    // note, when it holds several and none of them is shown (the row never
    // goes to one in silence), and when the series is a cancelled note's,
    // unless it is `keeps`, the series the row is tied to already (a row
    // changed keeps its note). `party` names the party ("cliente",
    // "fornecedor").
    static QVariant seriesChosen(const QString& party, const QString& documento,
                                 const HeldSeries& held, const QString& shown,
                                 const std::optional<QString>& keeps = std::nullopt);
};

} // namespace qv
