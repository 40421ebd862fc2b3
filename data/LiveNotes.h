#pragma once
#include <QString>
#include <QVariantList>
#include <optional>

namespace qv {

class Connection;

// A note the shop issued that still speaks for a document at the
// authority: authorised, or sent and never answered (the authority may have
// authorised it). While one stands, the document's goods are declared as
// moved and its amount as charged: the sale is not cancelled, nor the stock
// document deleted, until the note is cancelled by its event.
struct LiveNote {
    int id = 0;     // its row of `nfe_emissao`; 0 for a note an earlier version issued
    int modelo = 0; // 55 NF-e, 65 NFC-e
    QString serie;
    QString numero; // empty for an earlier version's NFC-e, known by its protocol alone
    QString chave;
    QString situacao; // authorised, or sent and never answered
    QString protocolo;
    // The return document the note is of; empty for the document's own note.
    QString devolucao;
    // An earlier version's NF-e the register holds cancelled in the books
    // alone: the authority registered no cancellation of it.
    bool booksCancelled = false;

    bool authorised() const;
    // "NF-e 62 (série 1, chave ...)"; "NFC-e (protocolo ...)" for an NFC-e
    // known by its protocol alone.
    QString name() const;
    // "autorizada (protocolo ...)", "enviada e ainda sem resposta da SEFAZ".
    QString state() const;
    // What the clerk is told of a note the books alone cancelled: the
    // register's flag is not the authority's, and where to ask it.
    static QString booksCancelledText();

    // The document's own newest standing note of the movement type given (a
    // sale's is "SV"), of either model; none when it has none. A sale's note
    // an earlier version issued counts as ofSale says. A stock document is
    // its number, type and party (`favorecido`, as its rows carry it):
    // another party's document of the same number has notes of its own.
    // With `lock` the row is read as it is committed now and held for the
    // caller's transaction.
    static std::optional<LiveNote> of(Connection& connection, const QString& documento,
                                      const QString& tipomov, bool lock = false,
                                      std::optional<int> favorecido = std::nullopt);
};

// The one reading of whether a sale or a stock document has a live note,
// for the sale's cancellation, the stock window's deletions and every item
// written into a document. Each is read inside the caller's transaction,
// after the caller has locked the sale.
class LiveNotes {
public:
    // The sale's own NF-e or NFC-e, or the note of one of its returns (a
    // return tied to the sale, or whose note names one of the sale's notes
    // as its reference). A note an earlier version issued, written before
    // the program kept each note's life, counts too: an NF-e of the sale's
    // number and client while the register holds it with its key, not
    // cancelled; an NFC-e whose protocol the sale holds. The sale's own note
    // first. Every part is read through an index, whatever the number of
    // notes issued since the sale's.
    static std::optional<LiveNote> ofSale(Connection& connection, const QString& vendaI);

    // The note of a document of the stock window (its number, type and
    // party); a sale's exits ("SV", "SB") answer as the sale does. Read as
    // committed now and held for the caller's transaction, which takes the
    // lock a note's hold takes (ShopParameters::lockCounters) first: a note
    // held meanwhile at another counter is seen once it is committed.
    static std::optional<LiveNote> ofStockDocument(Connection& connection, const QString& documento,
                                                   const QString& tipoMov, int favorecido);

    // The refusal of a new or changed item of a stock document (its
    // number, type and party; a sale's exits: the sale) while its note
    // stands: what the note declared is what the document holds. Read
    // inside the caller's transaction, under the counters' lock that a
    // note's hold takes (so a hold under way is waited for and its note
    // found); empty when no note stands.
    // `afterwards` is what the clerk does once the note is cancelled.
    static QString itemRefusal(Connection& connection, const QString& documento,
                               const QString& tipoMov, int favorecido,
                               const QString& afterwards = QStringLiteral("lance o item"));
    // The condition over a row of `nfe_emissao` (its columns prefixed by
    // `alias`, "E.": never empty, the condition reads another table) that
    // it is a note of the stock document of
    // party `favorecido` (the number and type are the caller's), and its
    // values in order. A note names the document's party, but a client's
    // return (an "ED" document tied to its sale, whose rows carry the
    // return payee) names the buyer: it is the return's note whatever buyer
    // it names. A note held before the party was kept names none, and is
    // the document's whatever its party. `party` is where the party is
    // read: bound ("?", its values partyValues) or an expression over the
    // document's rows ("M.favorecido", its values partyValues without one).
    static QString partyCondition(const QString& alias, const QString& party = QStringLiteral("?"));
    static QVariantList partyValues(int favorecido);
    static QVariantList partyValues();

    // The condition over a row of the register `nf` (its columns prefixed
    // by `alias`, "N.") that its note still speaks for its document: not
    // cancelled, or cancelled in the books alone, with no cancellation the
    // authority registered (the register's "Cancelar" of an earlier
    // program), until "Atualizar" says what the authority holds; a note the
    // authority denied never stands. Its values, in order.
    static QString registerNoteStands(const QString& alias);
    static QVariantList registerNoteStandsValues();
    // Whether the register holds the note of key `chave` as the sale's own
    // NF-e, as an earlier version wrote it (the sale's number and client),
    // cancelled or not.
    static bool registerHoldsForSale(Connection& connection, const QString& vendaI,
                                     const QString& chave);

    // The refusal a clerk reads: the note, what to do in the NF-e window,
    // then `afterwards` ("cancele a venda", "exclua o documento").
    // `subject` names the document after "de" ("desta venda", "deste
    // documento").
    static QString refusal(const LiveNote& note, const QString& subject, const QString& afterwards);
};

} // namespace qv
